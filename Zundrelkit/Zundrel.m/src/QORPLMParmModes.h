// The value mode and the limit mode of a parameter, named once where their numbers come in.
#pragma once

/// How a parameter holds its value.
enum class ValueMode {
  /// No value (the parameter model's 0, and any number but 1 and 2).
  None,
  /// One value, which may be restricted to authorized values.
  Single,
  /// A list of values.
  Multiple,
};

/// The value mode that the parameter model's number stands for.
constexpr ValueMode ValueModeOf(int number) {
  if (number == 1) return ValueMode::Single;
  if (number == 2) return ValueMode::Multiple;
  return ValueMode::None;
}

/// Whether a limit is set, and whether a number equal to it passes.
enum class LimitMode {
  None,
  Included,
  Excluded,
};

/// The limit mode that the parameter model's number stands for: 0 none, 1 included, 2 excluded;
/// a stored 3 counts as included. Any other number imposes nothing.
constexpr LimitMode LimitModeOf(int number) {
  if (number == 1 || number == 3) return LimitMode::Included;
  if (number == 2) return LimitMode::Excluded;
  return LimitMode::None;
}

/// The number the parameter model's writers and checks take for a limit mode.
constexpr int LimitModeNumber(LimitMode mode) {
  switch (mode) {
  case LimitMode::Included:
    return 1;
  case LimitMode::Excluded:
    return 2;
  case LimitMode::None:
    break;
  }
  return 0;
}
