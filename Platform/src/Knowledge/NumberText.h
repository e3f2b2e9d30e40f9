// Number texts of the knowledge services: C numbers with an optional unit, and their formatting.
//
// Nothing here depends on the user's locale.
#pragma once

#include "Knowledge/UnitTable.h"

#include <optional>
#include <string>
#include <string_view>

namespace qor {

/// A number read from a text, with the unit written after it (null when there was none).
struct NumberWithUnit {
  double number = 0.0;
  const UnitDefinition* unit = nullptr;
  const MagnitudeDefinition* magnitude = nullptr;

  /// The number in MKS units (the number itself without a unit).
  double MKS() const { return unit ? unit->ToMKS(number) : number; }
};

/// The text without the white space (space, tab, line breaks) around it.
std::string_view TrimSpaces(std::string_view text);

/// A whole C-notation decimal number (sign, digits, fraction, exponent), nothing around it.
/// Infinity, NaN, hexadecimal and out-of-range numbers give nothing.
std::optional<double> ParseCNumber(std::string_view text);

/// Spaces, a C number, optional spaces and a unit symbol of the table, spaces. Nothing when the
/// text holds anything else or when the MKS number would not be finite.
std::optional<NumberWithUnit> ParseNumberWithUnit(std::string_view text);

/// True when the text is an optional sign followed by decimal digits only.
bool IsIntegerText(std::string_view text);

/// `value` rounded to `decimals` as printf("%.*f") rounds, without trailing zeros or point;
/// "-0" is "0". Negative decimals count as 0. Infinities and NaN give "inf", "-inf", "nan".
std::string FormatFixed(double value, int decimals);

/// The shortest text that reads back to exactly `value` ("0.0125", "1e-07").
std::string FormatShortest(double value);
/// The same followed by `suffix` (a unit symbol), made in one piece: a recompute records the text
/// of every value it writes.
std::string FormatShortest(double value, std::string_view suffix);

/// True when `text` ends with a unit symbol of the table that is not the tail of a longer word
/// ("12mm", "1 in"; not "Yes").
bool EndsWithUnitSymbol(std::string_view text);

} // namespace qor
