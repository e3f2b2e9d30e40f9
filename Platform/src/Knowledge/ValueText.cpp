// Stored values of parameters and list items, and their texts.
#include "Knowledge/ValueText.h"

#include "Knowledge/BooleanLiterals.h"
#include "Knowledge/NumberText.h"

#include <cmath>

namespace qor {

// Converts stored values to text and back under a type's kind and magnitude, and checks values and
// texts against a kind. Numbers are stored in MKS units, so a unit matters only while a text is
// being parsed. ReadValueText and IsCompliantText share ParseNumberWithUnit, and the Integer tests
// end in IsIntegerInRange. The two differ in strictness: only IsCompliantText applies a string's
// format and the spelling rule for integers.
bool IsIntegerInRange(double value) {
  // NaN fails the first comparison because it equals nothing; an infinity passes it and is stopped
  // by the bounds. 2147483647.0 is accepted, 2147483648.0 and 2.5 are not.
  return std::trunc(value) == value && value >= kLowestInteger && value <= kHighestInteger;
}

std::string ItemText(const StoredValue& value) {
  if (const bool* flag = std::get_if<bool>(&value)) return BooleanLiteral(*flag).Utf8();
  if (const double* number = std::get_if<double>(&value)) return FormatFixed(*number, 9);
  return std::get<std::string>(value);
}

std::string ValueAsText(const StoredValue& value, const ValueRule& rule) {
  const double* number = std::get_if<double>(&value);
  // Nine fixed decimals would write 1e-10 as zero, so magnitudes take the shortest form. A
  // Magnitude rule without a definition has no symbol to write and falls through to ItemText.
  if (number && rule.kind == ValueKind::Magnitude && rule.magnitude) {
    return FormatShortest(*number, rule.magnitude->mksSymbol);
  }
  return ItemText(value);
}

std::optional<StoredValue> ReadValueText(std::string_view text, const ValueRule& rule) {
  switch (rule.kind) {
  case ValueKind::None:
    return std::nullopt;
  case ValueKind::String:
    return StoredValue(std::string(text));
  case ValueKind::Boolean:
    if (std::optional<bool> flag = ReadBooleanLiteral(text)) return StoredValue(*flag);
    return std::nullopt;
  case ValueKind::Integer:
  case ValueKind::Real:
  case ValueKind::Magnitude:
    break;
  }
  std::optional<NumberWithUnit> number = ParseNumberWithUnit(text);
  if (!number) return std::nullopt;
  // A bare number suits each numeric kind. A unit is matched by the definition's address, so an
  // equal copy of the definition would not fit.
  bool unitFits = !number->unit || (rule.kind == ValueKind::Magnitude && number->magnitude == rule.magnitude);
  if (!unitFits) return std::nullopt;
  double mks = number->MKS();
  if (rule.kind == ValueKind::Integer && !IsIntegerInRange(mks)) return std::nullopt;
  return StoredValue(rule.kind == ValueKind::Integer ? IntegerOf(mks) : mks);
}

bool FitsKind(const StoredValue& value, ValueKind kind) {
  switch (kind) {
  case ValueKind::None:
    return false;
  case ValueKind::Boolean:
    return std::holds_alternative<bool>(value);
  case ValueKind::String:
    return std::holds_alternative<std::string>(value);
  case ValueKind::Integer:
    return std::holds_alternative<double>(value) && IsIntegerInRange(std::get<double>(value));
  case ValueKind::Real:
  case ValueKind::Magnitude:
    return std::holds_alternative<double>(value) && std::isfinite(std::get<double>(value));
  }
  return false;
}

bool IsCompliantText(const TypeNode& type, std::string_view text) {
  switch (type.Kind()) {
  case ValueKind::None:
    return false;
  case ValueKind::Boolean:
    return ReadBooleanLiteral(text).has_value();
  case ValueKind::String:
    return !type.Format() || type.Format()->Accepts(text);
  case ValueKind::Integer:
    // The spelling counts here as well as the value: 5.0 is whole and would pass the range test
    // alone.
    if (!IsIntegerText(text)) return false;
    break;
  case ValueKind::Real:
  case ValueKind::Magnitude:
    break;
  }
  std::optional<NumberWithUnit> number = ParseNumberWithUnit(text);
  if (!number) return false;
  if (type.Kind() == ValueKind::Integer) return IsIntegerInRange(number->MKS());
  if (!number->unit) return true;
  return type.Kind() == ValueKind::Magnitude && number->magnitude == type.Magnitude();
}

} // namespace qor
