// An object of a product's tree: its child parameters and its sub-objects, in order.
#pragma once

#include "Product/ProductNode.h"

namespace qor {

class ModelObject : public ProductNode {
public:
  static const char* ClassName() { return "ModelObject"; }

  ModelObject(std::string id, std::string title);

  std::string Title() const override { return _title.Str(); }
  bool HoldsParameters() const override { return true; }

  const std::vector<ProductNode_var>& ChildObjects() const { return ChildObjectList(); }

protected:
  ~ModelObject() override;

private:
  CompactText _title;
};

} // namespace qor
