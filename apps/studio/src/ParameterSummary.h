// What the studio shows of a parameter in its table and tree.
// Texts read through the parameter model, values in their display unit.
#pragma once

#include "Platform/ProductModel.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace studio {

struct ParameterSummary {
  std::string path;
  std::string id;
  std::string title;
  std::string type;
  /// The value in its display unit ("12.5 mm"), the multiple values, or "" without a value.
  std::string value;
  std::string role;
  /// "[1 mm, 50 mm]", "(0 mm, +inf)"... or "" without limits.
  std::string limits;
  /// "-0.1 / 0.1", "-1 / 1 %"... or "" without tolerances.
  std::string tolerances;
  /// The name of a publication on the root that points at the parameter ("" when none).
  std::string publication;
  /// For a navigation instance, the path of the parameter it stands for ("" otherwise).
  std::string reference;
  /// For a navigation instance, the parameter it stands for (borrowed), else null.
  QORBaseUnknown* referenceNode = nullptr;
  /// The implementation class ("PCCMemComputedParameter"...).
  std::string className;
  /// False when the path names no parameter (nor a navigation instance of one).
  bool isParameter = false;
};

/// The summary of the parameter or navigation instance at `path`.
ParameterSummary SummarizeParameter(const qor::Product& product, const std::string& path);
/// The same for a node of the product (as Product::Find gives it), without its publication: a
/// view that shows many rows finds publications through a PublicationIndex.
ParameterSummary SummarizeNode(const qor::Product& product, QORBaseUnknown* node);

struct PublicationSummary {
  std::string name;
  std::string targetPath;
};

/// The publications of the product's root, in order.
std::vector<PublicationSummary> ListPublications(const qor::Product& product);

/// The name the object at `path` shows: its display name, or its id when it has none.
std::string ObjectDisplayName(const qor::Product& product, const std::string& path);
/// The same for a node.
std::string NodeDisplayName(QORBaseUnknown* node);

/// The names of the root's publications by the parameter they point at, read once and kept until
/// Clear (the publications changed, or another product is shown).
class PublicationIndex {
public:
  void Clear();
  /// The name of the first publication of the product's root that points at `parameter`, or "".
  const std::string& NameFor(const qor::Product& product, QORBaseUnknown* parameter);

private:
  bool _built = false;
  std::unordered_map<const QORBaseUnknown*, std::string> _names;
};

} // namespace studio
