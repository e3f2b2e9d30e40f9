// A navigation instance.
#include "Product/NavigationInstance.h"

#include <set>
#include <utility>

namespace qor {

// Stands in for a parameter by walking from target to target until a node is no navigation
// instance, unless SetResolvedParameter has remembered the end, which SetTarget and Detach forget.
NavigationInstance::NavigationInstance(std::string id, std::string_view className, std::string_view title)
    : ProductNode(std::move(id), className), _title(title) {}

NavigationInstance::~NavigationInstance() = default;

void NavigationInstance::SetTarget(ProductNode* target) {
  _target = ProductNode_var::Share(target);
  // The remembered parameter was the end of the old chain, and nothing here keeps it alive.
  _resolved = nullptr;
}

ModelParameter* NavigationInstance::ResolvedParameter() const {
  if (_resolved) return _resolved;
  std::set<const ProductNode*> seen;
  const ProductNode* node = this;
  while (const auto* instance = dynamic_cast<const NavigationInstance*>(node)) {
    // Inserting fails for an instance already met, so a chain A, B, A gives null instead of
    // looping.
    if (!seen.insert(instance).second) return nullptr;
    node = instance->_target.get();
  }
  // A null target also ends the walk and gives null.
  return dynamic_cast<ModelParameter*>(const_cast<ProductNode*>(node));
}

HRESULT NavigationInstance::GetReference(QORBaseUnknown_var& reference) {
  reference = nullptr;
  ModelParameter* parameter = ResolvedParameter();
  if (!parameter) return E_FAIL;
  reference = QORBaseUnknown_var::Share(static_cast<QORIPLMParameter*>(parameter));
  return S_OK;
}

HRESULT NavigationInstance::GetSelectedParm(QORICkeParm_var& parameter) {
  parameter = nullptr;
  ModelParameter* resolved = ResolvedParameter();
  if (!resolved) return E_FAIL;
  parameter = QORICkeParm_var::Share(static_cast<QORICkeParm*>(resolved));
  return S_OK;
}

void NavigationInstance::Detach() {
  _target = nullptr;
  _resolved = nullptr;
  ProductNode::Detach();
}

} // namespace qor
