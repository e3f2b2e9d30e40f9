// What a product holds: its settings, the string formats and their types, and its tree.
#pragma once

#include "Platform/ProductModel.h"
#include "Product/ProductRoot.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class ModelParameter;
class ProductFormulas;

class ProductData {
public:
  ProductData();
  /// Cuts every node from the product (ProductNode::Detach), so that what the product made is
  /// released with it even where a node is still referenced.
  ~ProductData();
  ProductData(const ProductData&) = delete;
  ProductData& operator=(const ProductData&) = delete;

  ModelSettings settings;
  QORHandle<ProductRoot> root;
  /// The formulas of the parameters, made once the tree is read (StartFormulas); shared with the
  /// commands running on the product, which find it gone once the product ends.
  std::shared_ptr<ProductFormulas> formulas;

  /// The parameters with a formula, in the order of the file, as the reader met them (borrowed;
  /// StartFormulas takes them).
  std::vector<ModelParameter*> withFormulas;

  /// Compiles the formulas of the parameters the reader listed and makes the root tell them of
  /// every change.
  void StartFormulas();

  /// Adds the type of a string format of the settings.
  void AddFormattedType(const std::string& formatName, QORHandle<QORICkeType> type);
  /// The formatted-string type named "<Format>FormattedStringParameter" (case ignored), or null.
  QORICkeType* FindFormattedType(std::string_view typeName) const;
  /// The type of the format `formatName` (exact), or null.
  QORICkeType* FormattedTypeOf(const std::string& formatName) const;

  /// The node at `path` ("Bracket/Arm.1/Width"), or null when it names nothing.
  ProductNode* Find(std::string_view path) const;
  /// True when `node` is in this product's tree.
  bool Holds(ProductNode* node) const;

private:
  std::map<std::string, QORHandle<QORICkeType>> _formattedTypes; // by format name
};

} // namespace qor
