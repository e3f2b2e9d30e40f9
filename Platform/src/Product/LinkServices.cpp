// Inverse links: which loaded objects point at a parameter.
#include "Parameters/QORPublications.h"

#include "Product/NavigationInstance.h"
#include "Product/ProductRoot.h"

namespace {

/// Whether the filter keeps links of this name and type.
bool Keeps(const QOROmbFilterOnInverseLink& filter, const char* name, int type) {
  if (!filter.GetName().empty() && filter.GetName() != name) return false;
  return filter.GetLinkType() == 0 || filter.GetLinkType() == type;
}

/// Collects what points at one target, stopping after the first when the filter asks for one.
class PointingCollector {
public:
  PointingCollector(const qor::ProductNode* target, QORListValQORBaseUnknown_var& pointing, bool firstOnly)
      : _target(target), _pointing(pointing), _firstOnly(firstOnly) {}

  bool Done() const { return _firstOnly && _found > 0; }

  void Add(QORBaseUnknown* object) {
    if (Done()) return;
    _pointing.Append(QORBaseUnknown_var(object));
    ++_found;
  }

  void CollectInstances(const qor::ProductNode& node) {
    for (const qor::ProductNode_var& child : node.ChildParameters()) {
      if (Done()) return;
      if (auto* instance = dynamic_cast<qor::NavigationInstance*>(child.get());
          instance && instance->Target() == _target) {
        Add(static_cast<QORBaseUnknown*>(instance));
      }
      CollectInstances(*child);
    }
    if (const auto* object = dynamic_cast<const qor::ModelObject*>(&node)) {
      for (const qor::ProductNode_var& child : object->ChildObjects())
        CollectInstances(*child);
    }
  }

private:
  const qor::ProductNode* _target;
  QORListValQORBaseUnknown_var& _pointing;
  bool _firstOnly;
  int _found = 0;
};

} // namespace

HRESULT QOROmbLinkApplicativeServices::FindPointingObjectsInSessionV2(const QORILinkableObject_var& target,
                                                                      QORListValQORBaseUnknown_var& pointing,
                                                                      const QOROmbFilterOnInverseLink& filter) {
  qor::ProductNode* node = qor::NodeOf(target.get());
  if (!node) return E_INVALIDARG;
  qor::ProductNode* top = node->Top();
  PointingCollector collector(node, pointing, filter.GetFlag());
  if (Keeps(filter, NavigationLinkName, NavigationLinkType)) collector.CollectInstances(*top);
  auto* root = dynamic_cast<qor::ProductRoot*>(top);
  if (!root || !Keeps(filter, PublicationLinkName, PublicationLinkType)) return S_OK;
  for (const QORHandle<qor::ParameterPort>& port : root->Ports()) {
    if (port->Target() == node) collector.Add(static_cast<QORBaseUnknown*>(port.get()));
  }
  return S_OK;
}
