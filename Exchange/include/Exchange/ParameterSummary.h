// What the studio's table and tree show of a parameter, and what an export writes of it.
// Texts read through the parameter model, values in their display unit.
#pragma once

#include "Platform/ProductModel.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace zundrel {

struct ParameterSummary {
  std::string path;
  std::string id;
  std::string title;
  std::string type;
  /// The value in its display unit ("12.5 mm"), the multiple values, or "" without a value.
  std::string value;
  std::string role;
  std::string description;
  /// The symbol of the unit values are shown in ("mm"; "" without a magnitude).
  std::string unit;
  /// 1 single value, 2 multiple values, 0 no value.
  int valueMode = 0;
  /// True when the parameter holds a single value (GetValue succeeds in mode 1).
  bool hasValue = false;
  /// The single value as a text that reads back as exactly the number stored, with its unit
  /// ("120 mm", "0.1234567891 mm"); strings as their value text; Booleans as "true" or "false"
  /// whatever the language; "" otherwise.
  std::string exactValue;
  /// For a single numeric value, the number stored (MKS), and true.
  bool numeric = false;
  double number = 0.0;
  bool boolean = false;
  /// Entries of the authorized and multiple lists; -1 without such a list.
  int authorizedCount = -1;
  int multipleCount = -1;
  /// "[1 mm, 50 mm]", "(0 mm, +inf)"... or "" without limits.
  std::string limits;
  /// "-0.1 / 0.1 mm", "-1 / 1 %"... or "" without tolerances; precisions alike.
  std::string tolerances;
  std::string precisions;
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
  /// The formula as set ("" without one), and how it stands: "none", "ok", "stale", or the key of
  /// its mark ("Formula/Cycle"), with the mark's message and column, and for a stale value the
  /// value stored and the one the formula gives (texts in MKS units).
  std::string formula;
  std::string formulaState = "none";
  std::string formulaMessage;
  int formulaColumn = 0;
  std::string formulaStored;
  std::string formulaComputed;
};

/// The summary of a node of the product (as Product::Find gives it), without its publication: a
/// view that shows many rows finds publications through a PublicationIndex.
ParameterSummary SummarizeNode(const qor::Product& product, QORBaseUnknown* node);

/// The authorized values of a numeric parameter (or of the parameter a navigation instance stands
/// for), as the numbers stored (MKS), in their order; empty without them.
std::vector<double> AuthorizedNumbers(QORBaseUnknown* node);

/// The texts a search looks in, read with less work than a summary (a filter reads every row):
/// id, title, role, description, the value as the table shows it and the formula.
std::vector<std::string> SearchFieldsOf(const qor::Product& product, QORBaseUnknown* node);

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

} // namespace zundrel
