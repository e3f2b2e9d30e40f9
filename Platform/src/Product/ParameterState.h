// What a parameter holds, as plain data: the model file reads it into parameters and writes it out.
#pragma once

#include "Knowledge/ValueText.h"
#include "Product/CompactStorage.h"

#include <optional>

namespace qor {

/// A lower or upper limit: an MKS number and a mode (0 none, 1 included, 2 excluded, 3 included).
struct LimitState {
  double value = 0.0;
  int mode = 0;
  friend bool operator==(const LimitState&, const LimitState&) = default;
};

/// Tolerances or precisions: numbers as written, absolute or in percent of the value.
struct SpreadState {
  double min = 0.0;
  double max = 0.0;
  bool percent = false;
  friend bool operator==(const SpreadState&, const SpreadState&) = default;
};

/// Laid out small: a product keeps one per parameter, a million of them at product scale.
struct ParameterState {
  CompactText title;
  CompactText role;
  CompactText description;
  /// The formula's text as the file holds it, empty for none; kept and written back, never
  /// computed here.
  CompactText formula;
  /// Empty, or a unit symbol of the type's magnitude.
  InternedName displayUnit;
  OptionalValue value;
  LimitState min;
  LimitState max;
  std::optional<SpreadState> tolerances;
  std::optional<SpreadState> precisions;
  /// Never an empty list: an empty list is stored as none.
  StoredList authorized;
  StoredList multiple;
  /// 1 single value, 2 multiple values, 0 no value.
  int valueMode = 1;
  /// Every field, the value first: what a command changes most tells two states apart before
  /// their texts are compared (a recording compares each state it kept, formulas included).
  friend bool operator==(const ParameterState& a, const ParameterState& b) {
    return a.value == b.value && a.valueMode == b.valueMode && a.min == b.min && a.max == b.max &&
           a.displayUnit == b.displayUnit && a.tolerances == b.tolerances && a.precisions == b.precisions &&
           a.formula == b.formula && a.title == b.title && a.role == b.role && a.description == b.description &&
           a.authorized == b.authorized && a.multiple == b.multiple;
  }
};

/// The limit mode as readers see it: a stored 3 reads as 1 (included).
inline int ReadLimitMode(int stored) {
  return stored == 3 ? 1 : stored;
}

} // namespace qor
