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
  PointingCollector(QORListValQORBaseUnknown_var& pointing, bool firstOnly)
      : _pointing(pointing), _firstOnly(firstOnly) {}

  void Add(QORBaseUnknown* object) {
    if (_firstOnly && _found > 0) return;
    _pointing.Append(QORBaseUnknown_var(object));
    ++_found;
  }

private:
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
  // The product's root keeps both inverse links, so that the answer costs what it holds.
  auto* root = dynamic_cast<qor::ProductRoot*>(node->Top());
  if (!root) return S_OK;
  PointingCollector collector(pointing, filter.GetFlag());
  if (Keeps(filter, NavigationLinkName, NavigationLinkType)) {
    for (qor::NavigationInstance* instance : root->InstancesPointingAt(node))
      collector.Add(static_cast<QORBaseUnknown*>(instance));
  }
  if (Keeps(filter, PublicationLinkName, PublicationLinkType)) {
    for (qor::ParameterPort* port : root->PortsPointingAt(node))
      collector.Add(static_cast<QORBaseUnknown*>(port));
  }
  return S_OK;
}
