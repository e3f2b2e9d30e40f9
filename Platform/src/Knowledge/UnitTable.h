// The fixed table of magnitudes and their units: symbols, English names and MKS factors.
#pragma once

#include "Framework/QORTypes.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace qor {

/// One unit: `symbol` x (scale / divisor) gives the MKS number. Keeping the factor as a fraction
/// lets decimal units (mm = 1/1000) convert with a single correctly rounded division.
struct UnitDefinition {
  std::string_view symbol;
  std::string_view name;
  double scale;
  double divisor;

  /// Both conversions are finite whenever the converted number is: a product that overflows
  /// midway is taken in the other order.
  double ToMKS(double value) const { return Convert(value, scale, divisor); }
  double FromMKS(double value) const { return Convert(value, divisor, scale); }

private:
  static double Convert(double value, double times, double by) {
    const double product = value * times;
    return std::isfinite(product) ? product / by : value / by * times;
  }
};

/// The exponents of metre, kilogram and second in a magnitude; angles count as dimensionless, as
/// plain numbers do.
struct Dimension {
  int metre = 0;
  int kilogram = 0;
  int second = 0;

  bool IsNone() const { return metre == 0 && kilogram == 0 && second == 0; }
  friend bool operator==(const Dimension&, const Dimension&) = default;
};

/// A magnitude with its units, the default unit first.
struct MagnitudeDefinition {
  std::string_view name;
  std::string_view mksSymbol;
  Dimension dimension;
  std::vector<UnitDefinition> units;

  const UnitDefinition& DefaultUnit() const { return units.front(); }
  /// The unit of this magnitude with that symbol (case matters), or null.
  const UnitDefinition* FindUnit(std::string_view symbol) const;
};

/// Length, Angle, Mass, Time, Area, Volume, Density, Force, Pressure, Torque, Velocity and
/// Frequency, in that order; the table never changes.
QOR_PLATFORM_API const std::vector<MagnitudeDefinition>& MagnitudeTable();

/// The magnitude named `name` (case ignored), or null.
QOR_PLATFORM_API const MagnitudeDefinition* FindMagnitudeDefinition(std::string_view name);

/// The unit with that symbol in any magnitude (symbols are unique across the table), or null;
/// `magnitude` receives its magnitude when given.
const UnitDefinition* FindAnyUnit(std::string_view symbol, const MagnitudeDefinition** magnitude = nullptr);

/// ASCII case-insensitive equality, for type and magnitude names.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

} // namespace qor
