// A view's way through a product's tree, node by node.
#include "Platform/ProductTree.h"

#include "Product/ModelObject.h"
#include "Product/RememberedCast.h"

#include <algorithm>
#include <cstdlib>

namespace qor::tree {

namespace {

// The vector belongs to the node and is only borrowed. A node that is no ModelObject, or a null
// node, gives null, which the callers take as having no child objects.
const std::vector<ProductNode_var>* ChildObjectsOf(ProductNode* node) {
  auto* object = RememberedCast<ModelObject>(node);
  return object ? &object->ChildObjects() : nullptr;
}

// Positions count from 0; a null list or a position outside it gives null instead of an access out
// of bounds.
QORBaseUnknown* At(const std::vector<ProductNode_var>* nodes, int position) {
  if (!nodes || position < 0 || position >= static_cast<int>(nodes->size())) return nullptr;
  return (*nodes)[static_cast<std::size_t>(position)].get();
}

/// Looks at `hint` first, then at growing distances on both sides of it.
int FindNear(const std::vector<ProductNode_var>& nodes, const ProductNode* wanted, int hint) {
  const int size = static_cast<int>(nodes.size());
  // The upper bound is kept at 0 or more because std::clamp is undefined when it lies below the
  // lower one, as size - 1 would for an empty list.
  const int start = std::clamp(hint, 0, std::max(size - 1, 0));
  for (int distance = 0; distance < size; ++distance) {
    const int after = start + distance;
    const int before = start - distance;
    // One side may run out long before the other, so the search ends only when both have. With 5
    // nodes and hint 3 the order is 3, 4, 2, 1, 0.
    if (after >= size && before < 0) break;
    if (after < size && nodes[static_cast<std::size_t>(after)].get() == wanted) return after;
    if (before >= 0 && distance > 0 && nodes[static_cast<std::size_t>(before)].get() == wanted) return before;
  }
  return -1;
}

} // namespace

int CountChildParameters(QORBaseUnknown* owner) {
  ProductNode* node = NodeOf(owner);
  return node ? static_cast<int>(node->ChildParameters().size()) : 0;
}

QORBaseUnknown* ChildParameterAt(QORBaseUnknown* owner, int position) {
  ProductNode* node = NodeOf(owner);
  return node ? At(&node->ChildParameters(), position) : nullptr;
}

bool HasNestedParameters(QORBaseUnknown* owner) {
  ProductNode* node = NodeOf(owner);
  return node && node->HasNestedParameters();
}

int CountChildObjects(QORBaseUnknown* owner) {
  const std::vector<ProductNode_var>* objects = ChildObjectsOf(NodeOf(owner));
  return objects ? static_cast<int>(objects->size()) : 0;
}

QORBaseUnknown* ChildObjectAt(QORBaseUnknown* owner, int position) {
  return At(ChildObjectsOf(NodeOf(owner)), position);
}

QORBaseUnknown* OwnerOf(QORBaseUnknown* node) {
  ProductNode* found = NodeOf(node);
  return found ? found->Owner() : nullptr;
}

int PositionInOwner(QORBaseUnknown* node, int hint) {
  ProductNode* found = NodeOf(node);
  ProductNode* owner = found ? found->Owner() : nullptr;
  if (!owner) return -1;
  // An owner keeps its objects and its parameters in separate lists, so the node's own class
  // decides which one is searched, and the position returned counts within that list only.
  const std::vector<ProductNode_var>* siblings =
      RememberedCast<ModelObject>(found) ? ChildObjectsOf(owner) : &owner->ChildParameters();
  return siblings ? FindNear(*siblings, found, hint) : -1;
}

bool IsObject(QORBaseUnknown* node) {
  return RememberedCast<ModelObject>(NodeOf(node)) != nullptr;
}

std::string IdOf(QORBaseUnknown* node) {
  ProductNode* found = NodeOf(node);
  return found ? found->Id() : std::string();
}

} // namespace qor::tree
