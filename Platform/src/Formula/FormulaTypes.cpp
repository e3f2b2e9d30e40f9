// The kinds of value of formulas and how messages name them.
#include "Formula/FormulaTypes.h"

#include <cctype>

namespace qor::formula {

// Builds value types, decides whether one may be assigned to another, and words them for messages.
// Types come from fixed factories or from a parameter type's name, which is looked up in the
// magnitude table. Fitting compares class, dimension and wholeness but not magnitude, which serves
// only naming. Both describing functions share one helper for numbers and differ only where a
// dimension has no magnitude to name it.
ValueType ValueType::Boolean() {
  ValueType type;
  type.valueClass = ValueClass::Boolean;
  return type;
}

ValueType ValueType::String() {
  ValueType type;
  type.valueClass = ValueClass::String;
  return type;
}

ValueType ValueType::Integer() {
  ValueType type;
  type.whole = true;
  return type;
}

ValueType ValueType::Real() {
  return ValueType();
}

ValueType ValueType::Of(const MagnitudeDefinition& magnitude) {
  ValueType type;
  type.dimension = magnitude.dimension;
  type.magnitude = &magnitude;
  return type;
}

std::optional<ValueType> TypeOfParameterType(std::string_view typeName) {
  constexpr std::string_view parameter = "Parameter";
  constexpr std::string_view formatted = "FormattedStringParameter";
  if (typeName == "BooleanParameter") return ValueType::Boolean();
  if (typeName == "StringParameter") return ValueType::String();
  if (typeName == "IntegerParameter") return ValueType::Integer();
  if (typeName == "RealParameter") return ValueType::Real();
  // Must come before the general suffix test: this suffix also ends in "Parameter", so such names
  // would otherwise be looked up as magnitudes.
  if (typeName.size() > formatted.size() && typeName.ends_with(formatted)) return ValueType::String();
  if (!typeName.ends_with(parameter)) return std::nullopt;
  // "LengthParameter" leaves "Length", which must match a table name exactly, case included.
  const std::string_view name = typeName.substr(0, typeName.size() - parameter.size());
  for (const MagnitudeDefinition& magnitude : MagnitudeTable()) {
    if (magnitude.name == name) return ValueType::Of(magnitude);
  }
  return std::nullopt;
}

bool Fits(const ValueType& given, const ValueType& wanted) {
  if (given.valueClass != wanted.valueClass) return false;
  if (!given.IsNumber()) return true;
  if (given.dimension != wanted.dimension) return false;
  // A whole number fits a real parameter, but a real number does not fit an integer one, even if
  // its value happens to be whole.
  return given.whole || !wanted.whole;
}

std::string DimensionText(const Dimension& dimension) {
  if (dimension.IsNone()) return "1";
  std::string text;
  // Zero exponents are skipped and an exponent of 1 is left unwritten, so kilogram 1, metre -2,
  // second 0 gives "kg m^-2".
  auto add = [&text](const char* symbol, int exponent) {
    if (exponent == 0) return;
    if (!text.empty()) text += ' ';
    text += symbol;
    if (exponent == 1) return;
    text += '^';
    text += std::to_string(exponent);
  };
  add("kg", dimension.kilogram);
  add("m", dimension.metre);
  add("s", dimension.second);
  return text;
}

namespace {

std::string WithArticle(std::string_view noun) {
  const bool vowel = !noun.empty() && std::string_view("aeiouAEIOU").find(noun.front()) != std::string_view::npos;
  return (vowel ? "an " : "a ") + std::string(noun);
}

std::string LowerCase(std::string_view name) {
  std::string lower(name);
  // The cast to unsigned char matters: std::tolower is undefined for negative values other than
  // EOF.
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

/// The magnitude a dimension is known by: one with that dimension, none for dimensionless numbers
/// (angles share their dimension with every plain number).
const MagnitudeDefinition* MagnitudeOfDimension(const Dimension& dimension) {
  if (dimension.IsNone()) return nullptr;
  // Where several magnitudes share a dimension, the first in table order gives the name.
  for (const MagnitudeDefinition& magnitude : MagnitudeTable()) {
    if (magnitude.dimension == dimension) return &magnitude;
  }
  return nullptr;
}

std::string DescribeNumber(const ValueType& type, bool asResult) {
  // The type's own magnitude wins over the lookup, so a dimensionless type that carries one is
  // still named by it.
  const MagnitudeDefinition* magnitude = type.magnitude ? type.magnitude : MagnitudeOfDimension(type.dimension);
  if (magnitude) return WithArticle(LowerCase(magnitude->name));
  if (type.dimension.IsNone()) return type.whole ? "an integer" : "a number";
  if (asResult) return DimensionText(type.dimension);
  return "a quantity in " + DimensionText(type.dimension);
}

} // namespace

std::string Describe(const ValueType& type) {
  switch (type.valueClass) {
  case ValueClass::Boolean:
    return "a Boolean";
  case ValueClass::String:
    return "a string";
  case ValueClass::Number:
    break;
  }
  return DescribeNumber(type, false);
}

std::string DescribeResult(const ValueType& type) {
  if (!type.IsNumber()) return Describe(type);
  return DescribeNumber(type, true);
}

} // namespace qor::formula
