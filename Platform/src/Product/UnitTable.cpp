// The fixed table of magnitudes and their units.
#include "Product/UnitTable.h"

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
  static const std::vector<MagnitudeDefinition> table{
      {"Length",
       "m",
       {{"mm", "millimetre", 1, 1000},
        {"m", "metre", 1, 1},
        {"cm", "centimetre", 1, 100},
        {"km", "kilometre", 1000, 1},
        {"in", "inch", 254, 10000},
        {"ft", "foot", 3048, 10000}}},
      {"Angle",
       "rad",
       {{"deg", "degree", std::numbers::pi, 180}, {"rad", "radian", 1, 1}, {"grad", "gradian", std::numbers::pi, 200}}},
      {"Mass",
       "kg",
       {{"kg", "kilogram", 1, 1},
        {"g", "gram", 1, 1000},
        {"t", "tonne", 1000, 1},
        {"lb", "pound", 45359237, 100000000}}},
      {"Time",
       "s",
       {{"s", "second", 1, 1}, {"ms", "millisecond", 1, 1000}, {"min", "minute", 60, 1}, {"h", "hour", 3600, 1}}},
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
