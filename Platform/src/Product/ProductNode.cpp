// The common part of the nodes of a product's tree.
#include "Product/ProductNode.h"

#include "Product/ChangeNotes.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace qor {

ProductNode::ProductNode(std::string id, std::string className)
    : _id(std::move(id)), _className(std::move(className)) {}

ProductNode::~ProductNode() = default;

int ProductNode::IsAKindOf(const char* name) const {
  if (!name) return 0;
  if (QORMetaClass* meta = GetMetaObject()) return meta->IsAKindOf(name);
  return _className == name ? 1 : 0;
}

QORMetaClass* ProductNode::GetMetaObject() const {
  return FindMetaObject(_className.c_str());
}

HRESULT ProductNode::GetOwnerObject(QORBaseUnknown_var& owner) {
  owner = QORBaseUnknown_var::Share(_owner);
  return _owner ? S_OK : E_FAIL;
}

QORUnicodeString ProductNode::GetDisplayName() {
  std::string title = Title();
  return QORUnicodeString(title.empty() ? _id : title);
}

QORUnicodeString ProductNode::GetComponentId() {
  return QORUnicodeString(_id);
}

ProductNode* ProductNode::Top() {
  ProductNode* node = this;
  while (node->_owner)
    node = node->_owner;
  return node;
}

std::string ProductNode::Path() const {
  if (!_owner) return _id;
  return _owner->Path() + "/" + _id;
}

void ProductNode::AddChildParameter(const ProductNode_var& child) {
  if (!child) return;
  child->SetOwner(this);
  _parameters.push_back(child);
}

bool ProductNode::ReorderChildParameters(const std::vector<ProductNode*>& order) {
  if (order.size() != _parameters.size()) return false;
  // Each child's place found once, so that reordering many children stays linear.
  std::unordered_map<ProductNode*, std::size_t> placeOf;
  for (std::size_t place = 0; place < _parameters.size(); ++place)
    placeOf.emplace(_parameters[place].get(), place);
  std::vector<bool> taken(_parameters.size(), false);
  std::vector<ProductNode_var> reordered;
  reordered.reserve(order.size());
  for (ProductNode* wanted : order) {
    auto held = placeOf.find(wanted);
    if (held == placeOf.end() || taken[held->second]) return false;
    taken[held->second] = true;
    reordered.push_back(_parameters[held->second]);
  }
  NoteOrderChange(*this);
  _parameters = std::move(reordered);
  return true;
}

ProductNode* ProductNode::FindChild(const std::string& id) const {
  for (const ProductNode_var& child : _parameters) {
    if (child->Id() == id) return child.get();
  }
  return nullptr;
}

void ProductNode::Detach() {
  std::vector<ProductNode_var> children = std::move(_parameters);
  _parameters.clear();
  for (const ProductNode_var& child : children) {
    child->Detach();
    child->SetOwner(nullptr);
  }
}

ProductNode* NodeOf(QORBaseUnknown* object) {
  if (!object) return nullptr;
  return dynamic_cast<ProductNode*>(object->GetImpl());
}

} // namespace qor
