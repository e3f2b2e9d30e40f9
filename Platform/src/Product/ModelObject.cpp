// An object of a product's tree.
#include "Product/ModelObject.h"

#include "Product/ParameterClasses.h"

#include <utility>

namespace qor {

ModelObject::ModelObject(std::string id, std::string title)
    : ProductNode(std::move(id), kObjectClass), _title(std::move(title)) {}

ModelObject::~ModelObject() = default;

void ModelObject::AddChildObject(const ProductNode_var& child) {
  if (!child) return;
  BecomeOwnerOf(*child);
  _children.push_back(child);
}

ProductNode* ModelObject::FindChild(const std::string& id) const {
  if (ProductNode* parameter = ProductNode::FindChild(id)) return parameter;
  for (const ProductNode_var& child : _children) {
    if (child->Id() == id) return child.get();
  }
  return nullptr;
}

void ModelObject::Detach() {
  std::vector<ProductNode_var> children = std::move(_children);
  _children.clear();
  for (const ProductNode_var& child : children) {
    child->Detach();
    ForgetOwner(*child);
  }
  ProductNode::Detach();
}

} // namespace qor
