// What a formula computes: the kinds of value, their dimensions, and how messages name them.
#pragma once

#include "Knowledge/UnitTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qor::formula {

/// The identity of a parameter for formulas and their dependency graph. The product gives each
/// parameter its own key; formulas never look inside it.
using ParameterKey = std::uint64_t;

enum class ValueClass : std::uint8_t { Boolean, String, Number };

/// The type of a formula's value or of a parameter it reads. Numbers carry a dimension (angles
/// none), whether they are always whole, and the magnitude they are named by when one is known
/// (a Length parameter, "2 mm"); a computed number is named by its dimension alone.
struct QOR_PLATFORM_API ValueType {
  ValueClass valueClass = ValueClass::Number;
  Dimension dimension;
  bool whole = false;
  const MagnitudeDefinition* magnitude = nullptr;

  static ValueType Boolean();
  static ValueType String();
  /// A dimensionless whole number, as an Integer parameter holds.
  static ValueType Integer();
  /// A dimensionless number, as a Real parameter holds.
  static ValueType Real();
  static ValueType Of(const MagnitudeDefinition& magnitude);

  bool IsNumber() const { return valueClass == ValueClass::Number; }
};

/// The type of the values of a parameter type of the model file ("LengthParameter",
/// "IntegerParameter", "PartNumberFormattedStringParameter"); nothing for other names.
QOR_PLATFORM_API std::optional<ValueType> TypeOfParameterType(std::string_view typeName);

/// Whether a value of type `given` may be the value of a parameter of type `wanted`: one class,
/// numbers of one dimension, and a whole number where an integer is wanted.
QOR_PLATFORM_API bool Fits(const ValueType& given, const ValueType& wanted);

/// "kg m^-2": the units of a dimension, kilogram, metre and second in that order; "1" for none.
QOR_PLATFORM_API std::string DimensionText(const Dimension& dimension);

/// How a message names a value of that type: "a density", "an integer", "a string"; a number
/// without a magnitude by the one of its dimension ("an area"), else "a quantity in kg m^-2".
QOR_PLATFORM_API std::string Describe(const ValueType& type);

/// As Describe, but a dimension without a magnitude is its units alone ("kg m^-2"), as in "a
/// density times a length is kg m^-2".
std::string DescribeResult(const ValueType& type);

} // namespace qor::formula
