// Stored values of parameters and list items, and the rules that turn them into texts and back.
#pragma once

#include "Knowledge/KnowledgeTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qor {

/// The whole numbers an Integer holds: those of the int that its writer SetIntegerValue takes, so
/// that every stored Integer can be written back.
inline constexpr double kLowestInteger = -2147483648.0;
inline constexpr double kHighestInteger = 2147483647.0;

/// True for a whole number within the range of Integer values.
bool IsIntegerInRange(double value);
/// A whole number as an Integer holds it: an int has no -0, which its writer could not give back.
inline double IntegerOf(double value) {
  return value + 0.0;
}

/// A value as a parameter keeps it: a Boolean, an MKS number or a text.
using StoredValue = std::variant<bool, double, std::string>;

/// How a value is written for a type: its kind and, for magnitudes, the magnitude.
struct ValueRule {
  ValueKind kind = ValueKind::String;
  const MagnitudeDefinition* magnitude = nullptr;

  static ValueRule Of(const TypeNode& type) { return {type.Kind(), type.Magnitude()}; }
};

/// The text of a list item: numbers with 9 decimals in MKS units and no unit symbol, texts as they
/// are, Booleans as the locale's literal.
std::string ItemText(const StoredValue& value);

/// A text that reads back to the value: magnitudes as the exact MKS number followed by the MKS unit
/// symbol ("0.0125m"), other numbers with 9 decimals, Booleans as the locale's literal, texts as
/// they are.
std::string ValueAsText(const StoredValue& value, const ValueRule& rule);

/// The value read from a text for a type: a number with an optional unit of the type's own
/// magnitude (none for types without one; Integer values must be whole and in range), a text, or
/// a literal.
/// Nothing when the text is no value of that type.
std::optional<StoredValue> ReadValueText(std::string_view text, const ValueRule& rule);

/// True when `value` can be held by a type of that kind (a number for numeric kinds, whole and in
/// range for Integer; a text; a Boolean).
bool FitsKind(const StoredValue& value, ValueKind kind);

/// True when `text` is a valid value text of `type`: the locale's literals for Booleans, a sign and
/// digits within the range for Integer, a C number for Real, a number with an optional unit of the magnitude for
/// magnitudes, any text for strings, a text matching the format's pattern for formatted strings.
bool IsCompliantText(const TypeNode& type, std::string_view text);

} // namespace qor
