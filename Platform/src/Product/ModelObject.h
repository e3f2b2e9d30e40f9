// An object of a product's tree: its child parameters and its sub-objects, in order.
#pragma once

#include "Product/ProductNode.h"

namespace qor {

class ModelObject : public ProductNode {
public:
  static const char* ClassName() { return "ModelObject"; }

  ModelObject(std::string id, std::string title);

  std::string Title() const override { return _title; }
  bool HoldsParameters() const override { return true; }

  const std::vector<ProductNode_var>& ChildObjects() const { return _children; }
  /// Appends a sub-object and becomes its owner.
  void AddChildObject(const ProductNode_var& child);

  /// A child parameter first, else a sub-object.
  ProductNode* FindChild(const std::string& id) const override;
  void Detach() override;

protected:
  ~ModelObject() override;

private:
  std::string _title;
  std::vector<ProductNode_var> _children;
};

} // namespace qor
