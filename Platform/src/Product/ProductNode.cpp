// The common part of the nodes of a product's tree.
#include "Product/ProductNode.h"

#include "Product/ChangeNotes.h"
#include "Product/RememberedCast.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace qor {

namespace {

const std::vector<ProductNode_var> kNoChildren;

bool IdBefore(const ProductNode* node, std::string_view id) {
  return std::string_view(node->Id()) < id;
}

/// The first 8 bytes of an id as a number that sorts as the bytes do (missing bytes as 0), so that
/// sorting many children seldom reaches into the nodes themselves.
std::uint64_t IdPrefix(std::string_view id) {
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 8; ++i)
    prefix = prefix << 8 | (i < id.size() ? static_cast<unsigned char>(id[i]) : 0u);
  return prefix;
}

bool IsAmong(const std::vector<ProductNode_var>& nodes, const ProductNode* node) {
  return std::any_of(nodes.begin(), nodes.end(), [node](const ProductNode_var& held) { return held.get() == node; });
}

} // namespace

struct ProductNode::Children {
  std::vector<ProductNode_var> parameters;
  std::vector<ProductNode_var> objects;
  /// Parameters and objects together, sorted by id (unique among both): a lookup among a million
  /// children takes some twenty comparisons and the index one pointer a child.
  std::vector<const ProductNode*> byId;
  /// The IdPrefix of each of byId, in the same order: a lookup compares these, which lie side by
  /// side, and reaches into the nodes only among ids that begin alike (formulas look up hundreds
  /// of thousands of names as a product loads).
  std::vector<std::uint64_t> prefixes;
  /// The child parameters that hold child parameters (children usually adopt theirs first, as a
  /// file is read from the leaves up; one adopting later tells its owner).
  std::size_t nestedParameters = 0;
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

bool ProductNode::HasNestedParameters() const {
  return _children && _children->nestedParameters > 0;
}

const std::vector<ProductNode_var>& ProductNode::ChildObjectList() const {
  return _children ? _children->objects : kNoChildren;
}

ProductNode* ProductNode::AdoptChildren(std::vector<ProductNode_var>&& parameters,
                                        std::vector<ProductNode_var>&& objects) {
  if (parameters.empty() && objects.empty()) return nullptr;
  struct Keyed {
    std::uint64_t prefix;
    std::size_t ordinal;
    const ProductNode* node;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(parameters.size() + objects.size());
  for (const std::vector<ProductNode_var>* list : {&parameters, &objects}) {
    for (const ProductNode_var& child : *list)
      keyed.push_back({IdPrefix(child->Id()), keyed.size(), child.get()});
  }
  // Stable, so that children of one id stay in the order they came; a merge sort, so that ids
  // that sort badly for a quicksort (P1, P2, ... P1000000) cost no more than others.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return a.node->Id() < b.node->Id();
  });
  // Of the children that repeat an earlier id, the one that came first.
  const Keyed* duplicate = nullptr;
  for (std::size_t i = 1; i < keyed.size(); ++i) {
    const bool repeats = keyed[i].prefix == keyed[i - 1].prefix && keyed[i].node->Id() == keyed[i - 1].node->Id();
    if (repeats && (!duplicate || keyed[i].ordinal < duplicate->ordinal)) duplicate = &keyed[i];
  }
  if (duplicate) return const_cast<ProductNode*>(duplicate->node);

  auto children = std::make_unique<Children>();
  children->byId.reserve(keyed.size());
  children->prefixes.reserve(keyed.size());
  for (const Keyed& child : keyed) {
    children->byId.push_back(child.node);
    children->prefixes.push_back(child.prefix);
  }
  // Nothing below can fail: the children are taken whole or not at all.
  for (const std::vector<ProductNode_var>* list : {&parameters, &objects}) {
    for (const ProductNode_var& child : *list)
      child->SetOwner(this);
  }
  children->nestedParameters =
      static_cast<std::size_t>(std::count_if(parameters.begin(), parameters.end(), [](const ProductNode_var& child) {
        return !child->ChildParameters().empty();
      }));
  const bool nowHoldsParameters = !parameters.empty() && ChildParameters().empty();
  children->parameters = std::move(parameters);
  children->objects = std::move(objects);
  _children = std::move(children);
  if (nowHoldsParameters && _owner && _owner->_children && !IsAmong(_owner->_children->objects, this))
    ++_owner->_children->nestedParameters;
  return nullptr;
}

bool ProductNode::ReorderChildParameters(const std::vector<ProductNode*>& order) {
  const std::vector<ProductNode_var>& parameters = ChildParameters();
  if (order.size() != parameters.size()) return false;
  if (order.empty()) return true;
  // The same children, each once, when both lists sort to the same pointers: sorting keeps
  // reordering many children at n log n, in memory read once in order.
  std::vector<const ProductNode*> wanted(order.begin(), order.end());
  std::vector<const ProductNode*> held;
  held.reserve(parameters.size());
  for (const ProductNode_var& child : parameters)
    held.push_back(child.get());
  std::sort(wanted.begin(), wanted.end());
  std::sort(held.begin(), held.end());
  if (wanted != held) return false;
  std::vector<ProductNode_var> reordered;
  reordered.reserve(order.size());
  for (ProductNode* child : order)
    reordered.push_back(ProductNode_var::Share(child));
  NoteOrderChange(*this);
  _children->parameters = std::move(reordered);
  return true;
}

ProductNode* ProductNode::FindChild(std::string_view id) const {
  if (!_children) return nullptr;
  const std::vector<std::uint64_t>& prefixes = _children->prefixes;
  const auto [first, last] = std::equal_range(prefixes.begin(), prefixes.end(), IdPrefix(id));
  const auto begin = _children->byId.begin() + (first - prefixes.begin());
  const auto end = _children->byId.begin() + (last - prefixes.begin());
  auto found = std::lower_bound(begin, end, id, IdBefore);
  return found != end && (*found)->Id() == id ? const_cast<ProductNode*>(*found) : nullptr;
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
  return RememberedCast<ProductNode>(object->GetImpl());
}

} // namespace qor
