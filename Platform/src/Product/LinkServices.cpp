// Inverse links: which loaded objects point at a parameter.
#include "Parameters/QORPublications.h"

#include "Product/NavigationInstance.h"
#include "Product/ProductRoot.h"

HRESULT QOROmbLinkApplicativeServices::FindPointingObjectsInSessionV2(const QORILinkableObject_var& target,
                                                                      QORListValQORBaseUnknown_var& pointing,
                                                                      const QOROmbFilterOnInverseLink&) {
  qor::ProductNode* node = qor::NodeOf(target.get());
  if (!node) return E_INVALIDARG;
  // The product's root keeps both inverse links, so that the answer costs what it holds.
  auto* root = dynamic_cast<qor::ProductRoot*>(node->Top());
  if (!root) return S_OK;
  for (qor::NavigationInstance* instance : root->InstancesPointingAt(node))
    pointing.Append(QORBaseUnknown_var(static_cast<QORBaseUnknown*>(instance)));
  for (qor::ParameterPort* port : root->PortsPointingAt(node))
    pointing.Append(QORBaseUnknown_var(static_cast<QORBaseUnknown*>(port)));
  return S_OK;
}
