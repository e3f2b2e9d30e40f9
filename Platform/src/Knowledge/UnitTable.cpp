// The fixed table of magnitudes and their units.
#include "Knowledge/UnitTable.h"

#include <array>
#include <atomic>
#include <numbers>

namespace qor {

const UnitDefinition* MagnitudeDefinition::FindUnit(std::string_view symbol) const {
  for (const UnitDefinition& unit : units) {
    if (unit.symbol == symbol) return &unit;
  }
  return nullptr;
}

const std::vector<MagnitudeDefinition>& MagnitudeTable() {
  // Dimensions are {metre, kilogram, second}. Each factor is a fraction of exact doubles: the
  // imperial units are exact by definition (an inch is 0.0254 m, a pound 0.45359237 kg, a
  // pound-force that pound under 9.80665 m/s2).
  static const std::vector<MagnitudeDefinition> table{
      {"Length",
       "m",
       {1, 0, 0},
       {{"mm", "millimetre", 1, 1000},
        {"m", "metre", 1, 1},
        {"cm", "centimetre", 1, 100},
        {"km", "kilometre", 1000, 1},
        {"in", "inch", 254, 10000},
        {"ft", "foot", 3048, 10000}}},
      {"Angle",
       "rad",
       {0, 0, 0},
       {{"deg", "degree", std::numbers::pi, 180}, {"rad", "radian", 1, 1}, {"grad", "gradian", std::numbers::pi, 200}}},
      {"Mass",
       "kg",
       {0, 1, 0},
       {{"kg", "kilogram", 1, 1},
        {"g", "gram", 1, 1000},
        {"t", "tonne", 1000, 1},
        {"lb", "pound", 45359237, 100000000}}},
      {"Time",
       "s",
       {0, 0, 1},
       {{"s", "second", 1, 1}, {"ms", "millisecond", 1, 1000}, {"min", "minute", 60, 1}, {"h", "hour", 3600, 1}}},
      {"Area",
       "m2",
       {2, 0, 0},
       {{"mm2", "square millimetre", 1, 1000000},
        {"cm2", "square centimetre", 1, 10000},
        {"m2", "square metre", 1, 1},
        {"in2", "square inch", 64516, 100000000},
        {"ft2", "square foot", 9290304, 100000000}}},
      {"Volume",
       "m3",
       {3, 0, 0},
       {{"mm3", "cubic millimetre", 1, 1000000000},
        {"cm3", "cubic centimetre", 1, 1000000},
        {"l", "litre", 1, 1000},
        {"m3", "cubic metre", 1, 1},
        {"in3", "cubic inch", 16387064, 1000000000000}}},
      {"Density",
       "kg/m3",
       {-3, 1, 0},
       {{"kg/m3", "kilogram per cubic metre", 1, 1}, {"g/cm3", "gram per cubic centimetre", 1000, 1}}},
      {"Force",
       "N",
       {1, 1, -2},
       {{"N", "newton", 1, 1},
        {"kN", "kilonewton", 1000, 1},
        {"lbf", "pound-force", 44482216152605, 10000000000000}}},
      {"Pressure",
       "Pa",
       {-1, 1, -2},
       {{"MPa", "megapascal", 1000000, 1},
        {"Pa", "pascal", 1, 1},
        {"kPa", "kilopascal", 1000, 1},
        {"bar", "bar", 100000, 1},
        // A pound-force on a square inch.
        {"psi", "pound-force per square inch", 44482216152605, 6451600000}}},
      {"Torque", "N.m", {2, 1, -2}, {{"N.m", "newton metre", 1, 1}, {"N.mm", "newton millimetre", 1, 1000}}},
      {"Velocity",
       "m/s",
       {1, 0, -1},
       {{"m/s", "metre per second", 1, 1},
        {"mm/s", "millimetre per second", 1, 1000},
        {"km/h", "kilometre per hour", 1000, 3600}}},
      {"Frequency",
       "Hz",
       {0, 0, -1},
       {{"Hz", "hertz", 1, 1}, {"kHz", "kilohertz", 1000, 1}, {"rpm", "revolution per minute", 1, 60}}},
  };
  return table;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

const MagnitudeDefinition* FindMagnitudeDefinition(std::string_view name) {
  for (const MagnitudeDefinition& magnitude : MagnitudeTable()) {
    if (EqualsIgnoringCase(magnitude.name, name)) return &magnitude;
  }
  return nullptr;
}

namespace {

/// Every unit of the table with its magnitude, by the length of its symbol: a symbol is found
/// among the few of its length, comparing first characters before whole symbols.
struct IndexedUnit {
  std::string_view symbol;
  const UnitDefinition* unit;
  const MagnitudeDefinition* magnitude;
};

constexpr std::size_t kLongestIndexedSymbol = 8;

using UnitIndex = std::array<std::vector<IndexedUnit>, kLongestIndexedSymbol + 1>;

const UnitIndex& UnitsBySymbolLength() {
  static const UnitIndex index = [] {
    UnitIndex units;
    for (const MagnitudeDefinition& magnitude : MagnitudeTable()) {
      for (const UnitDefinition& unit : magnitude.units) {
        if (unit.symbol.empty() || unit.symbol.size() > kLongestIndexedSymbol) continue;
        units[unit.symbol.size()].push_back({unit.symbol, &unit, &magnitude});
      }
    }
    return units;
  }();
  return index;
}

const IndexedUnit* FindIndexedUnit(std::string_view symbol) {
  if (symbol.empty() || symbol.size() > kLongestIndexedSymbol) return nullptr;
  // The unit found last is tried first: the texts of a list mostly carry one unit. The index
  // never changes, so a unit found once stays right.
  static std::atomic<const IndexedUnit*> last{nullptr};
  const IndexedUnit* previous = last.load(std::memory_order_relaxed);
  if (previous && previous->symbol == symbol) return previous;
  for (const IndexedUnit& candidate : UnitsBySymbolLength()[symbol.size()]) {
    if (candidate.symbol.front() == symbol.front() && candidate.symbol == symbol) {
      last.store(&candidate, std::memory_order_relaxed);
      return &candidate;
    }
  }
  return nullptr;
}

} // namespace

const UnitDefinition* FindAnyUnit(std::string_view symbol, const MagnitudeDefinition** magnitude) {
  if (const IndexedUnit* found = FindIndexedUnit(symbol)) {
    if (magnitude) *magnitude = found->magnitude;
    return found->unit;
  }
  // A symbol longer than the index holds: the table in order, as its symbols are unique.
  if (symbol.size() <= kLongestIndexedSymbol) return nullptr;
  for (const MagnitudeDefinition& candidate : MagnitudeTable()) {
    if (const UnitDefinition* unit = candidate.FindUnit(symbol)) {
      if (magnitude) *magnitude = &candidate;
      return unit;
    }
  }
  return nullptr;
}

} // namespace qor
