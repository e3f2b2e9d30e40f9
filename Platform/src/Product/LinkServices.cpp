// Inverse links: which loaded objects point at a parameter.
#include "Parameters/QORPublications.h"

#include "Product/NavigationInstance.h"
#include "Product/ProductRoot.h"

namespace {

void CollectInstancesPointingAt(const qor::ProductNode& node, const qor::ProductNode* target,
                                QORListValQORBaseUnknown_var& pointing) {
  for (const qor::ProductNode_var& child : node.ChildParameters()) {
    if (auto* instance = dynamic_cast<qor::NavigationInstance*>(child.get());
        instance && instance->Target() == target) {
      pointing.Append(QORBaseUnknown_var(static_cast<QORBaseUnknown*>(instance)));
    }
    CollectInstancesPointingAt(*child, target, pointing);
  }
  if (const auto* object = dynamic_cast<const qor::ModelObject*>(&node)) {
    for (const qor::ProductNode_var& child : object->ChildObjects())
      CollectInstancesPointingAt(*child, target, pointing);
  }
}

} // namespace

HRESULT QOROmbLinkApplicativeServices::FindPointingObjectsInSessionV2(const QORILinkableObject_var& target,
                                                                      QORListValQORBaseUnknown_var& pointing,
                                                                      const QOROmbFilterOnInverseLink&) {
  qor::ProductNode* node = qor::NodeOf(target.get());
  if (!node) return E_INVALIDARG;
  qor::ProductNode* top = node->Top();
  CollectInstancesPointingAt(*top, node, pointing);
  if (auto* root = dynamic_cast<qor::ProductRoot*>(top)) {
    for (const QORHandle<qor::ParameterPort>& port : root->Ports()) {
      if (port->Target() == node) pointing.Append(QORBaseUnknown_var(static_cast<QORBaseUnknown*>(port.get())));
    }
  }
  return S_OK;
}
