// The texts the edit panel shows for numbers, and the texts its command writes for stored numbers.
#pragma once

#include "ParameterModel.h"

/// Number texts, never in the user's locale. A shown text is for a person and may round; an exact
/// text is for the parameter's writers and reads back (with IsNumerical) to the very same number,
/// bit for bit.
class QORPLMParmNumberTexts {
public:
  /// `value` with 9 decimals; with 9 significant digits instead (in exponent form where needed,
  /// "1.2345e-07") when 9 decimals would show 0 for a number that is not 0, or a number more than
  /// a millionth of its size away, or more digits than a double holds (1e17 and beyond).
  /// "0.001" and "25.4" stay as they are.
  static QORUnicodeString Shown(double value);
  /// `mks` shown in the unit `symbol` of `magnitude` (its default unit when empty). A number too
  /// large or too small for a double in that unit is still shown, in exponent form: never "inf".
  static QORUnicodeString ShownInUnit(double mks, const QORUnicodeString& symbol,
                                      const QORICkeMagnitude_var& magnitude);
  /// A text without unit that reads back to exactly `value`: the shown text when it does, else the
  /// shortest one that does.
  static QORUnicodeString Exact(double value);
  /// A text with a unit that reads back to exactly `mks`: in the unit `symbol` when a text in that
  /// unit does, else in the first unit of the magnitude that does (its base unit always does),
  /// else the MKS number without unit.
  static QORUnicodeString ExactInUnit(double mks, const QORUnicodeString& symbol,
                                      const QORICkeMagnitude_var& magnitude);
  /// True when `text` reads (with IsNumerical) as exactly `value`, the sign of 0 included.
  static bool ReadsBackAs(const QORUnicodeString& text, double value);
};
