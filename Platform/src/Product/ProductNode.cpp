// The common part of the nodes of a product's tree.
#include "Product/ProductNode.h"

#include <absl/container/flat_hash_set.h>
#include <absl/hash/hash.h>

#include <unordered_map>
#include <utility>

namespace qor {

namespace {

const std::vector<ProductNode_var> kNoChildren;

/// Children are looked up by id, the nodes hold their ids: the index holds the nodes alone.
struct IdHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view id) const { return absl::Hash<std::string_view>{}(id); }
  std::size_t operator()(const ProductNode* node) const { return (*this)(std::string_view(node->Id())); }
};
struct SameId {
  using is_transparent = void;
  static std::string_view IdOf(const ProductNode* node) { return node->Id(); }
  static std::string_view IdOf(std::string_view id) { return id; }
  template <class A, class B> bool operator()(const A& a, const B& b) const { return IdOf(a) == IdOf(b); }
};

} // namespace

struct ProductNode::Children {
  std::vector<ProductNode_var> parameters;
  std::vector<ProductNode_var> objects;
  /// Parameters and objects together: their ids are unique among both.
  absl::flat_hash_set<const ProductNode*, IdHash, SameId> byId;
};

ProductNode::ProductNode(std::string id, std::string_view className) : _id(std::move(id)), _className(className) {}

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

const std::vector<ProductNode_var>& ProductNode::ChildParameters() const {
  return _children ? _children->parameters : kNoChildren;
}

const std::vector<ProductNode_var>& ProductNode::ChildObjectList() const {
  return _children ? _children->objects : kNoChildren;
}

ProductNode* ProductNode::AdoptChildren(std::vector<ProductNode_var>&& parameters,
                                        std::vector<ProductNode_var>&& objects) {
  if (parameters.empty() && objects.empty()) return nullptr;
  auto children = std::make_unique<Children>();
  children->byId.reserve(parameters.size() + objects.size());
  for (const std::vector<ProductNode_var>* list : {&parameters, &objects}) {
    for (const ProductNode_var& child : *list) {
      if (!children->byId.insert(child.get()).second) return child.get();
    }
  }
  for (const std::vector<ProductNode_var>* list : {&parameters, &objects}) {
    for (const ProductNode_var& child : *list)
      child->SetOwner(this);
  }
  children->parameters = std::move(parameters);
  children->objects = std::move(objects);
  _children = std::move(children);
  return nullptr;
}

bool ProductNode::ReorderChildParameters(const std::vector<ProductNode*>& order) {
  const std::vector<ProductNode_var>& parameters = ChildParameters();
  if (order.size() != parameters.size()) return false;
  if (order.empty()) return true;
  // Each child's place found once, so that reordering many children stays linear.
  std::unordered_map<ProductNode*, std::size_t> placeOf;
  placeOf.reserve(parameters.size());
  for (std::size_t place = 0; place < parameters.size(); ++place)
    placeOf.emplace(parameters[place].get(), place);
  std::vector<bool> taken(parameters.size(), false);
  std::vector<ProductNode_var> reordered;
  reordered.reserve(order.size());
  for (ProductNode* wanted : order) {
    auto held = placeOf.find(wanted);
    if (held == placeOf.end() || taken[held->second]) return false;
    taken[held->second] = true;
    reordered.push_back(parameters[held->second]);
  }
  _children->parameters = std::move(reordered);
  return true;
}

ProductNode* ProductNode::FindChild(std::string_view id) const {
  if (!_children) return nullptr;
  auto found = _children->byId.find(id);
  return found == _children->byId.end() ? nullptr : const_cast<ProductNode*>(*found);
}

void ProductNode::Detach() {
  std::unique_ptr<Children> children = std::move(_children);
  if (!children) return;
  for (const std::vector<ProductNode_var>* list : {&children->parameters, &children->objects}) {
    for (const ProductNode_var& child : *list) {
      child->Detach();
      child->SetOwner(nullptr);
    }
  }
}

ProductNode* NodeOf(QORBaseUnknown* object) {
  if (!object) return nullptr;
  return dynamic_cast<ProductNode*>(object->GetImpl());
}

} // namespace qor
