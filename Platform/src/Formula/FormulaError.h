// The refusals of formulas and their evaluation errors: the platform error key, the column and
// what is wrong.
#pragma once

#include "Framework/QORTypes.h"

#include <string>
#include <string_view>

namespace qor::formula {

/// The platform error keys ("catalog/key") a formula raises or marks its parameter with.
inline constexpr std::string_view kSyntax = "Formula/Syntax";
inline constexpr std::string_view kUnknown = "Formula/Unknown";
inline constexpr std::string_view kDimension = "Formula/Dimension";
inline constexpr std::string_view kKind = "Formula/Kind";
inline constexpr std::string_view kCycle = "Formula/Cycle";
inline constexpr std::string_view kDomain = "Formula/Domain";
inline constexpr std::string_view kLimits = "Formula/Limits";
/// A value written over the one a formula gives (raised by the product, never by a formula).
inline constexpr std::string_view kDriven = "Formula/Driven";

struct QOR_PLATFORM_API FormulaError {
  /// One of the keys above.
  std::string_view key;
  /// The character (code point) of the formula where it goes wrong, from 1; 0 for the formula
  /// as a whole (a cycle).
  int column = 0;
  /// What is wrong, in words: "a density times a length is kg m^-2, not a mass".
  std::string what;

  /// The whole message: `Bracket/Mass: formula "Density * Length": column 11: what`.
  std::string Message(std::string_view parameterPath, std::string_view formulaText) const;
};

} // namespace qor::formula
