// The texts the edit panel shows for numbers, and the texts its command writes for stored numbers.
#pragma once

#include "ParameterModel.h"

#include <vector>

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
  /// `value` with `decimals` decimals, as a typed number is rewritten when its field is finished;
  /// with 9 significant digits (in exponent form where needed) where those decimals would show 0
  /// for a number that is not 0, or more digits than a double holds (1e17 and beyond): 1e308 is
  /// "1e+308", not 309 digits.
  static QORUnicodeString Narrowed(double value, int decimals);
  /// `mks` shown in the unit `symbol` of `magnitude` (its default unit when empty). A number too
  /// large or too small for a double in that unit is still shown, in exponent form: never "inf".
  static QORUnicodeString ShownInUnit(double mks, const QORUnicodeString& symbol,
                                      const QORICkeMagnitude_var& magnitude);
  /// A text without unit that reads back to exactly `value`: the shown text when it does, else the
  /// shortest one that does.
  static QORUnicodeString Exact(double value);
  /// Exact texts with a unit for the numbers of one magnitude written in one unit; the units to
  /// fall back on are looked up once, for a list of many numbers.
  class InUnit {
  public:
    InUnit(const QORUnicodeString& symbol, const QORICkeMagnitude_var& magnitude);
    /// A text with a unit that reads back to exactly `mks`: in the unit when a text in it does,
    /// else in the magnitude's base unit (in which a number is itself), else in the first other
    /// unit that does, else the MKS number without unit. `tried`, the shown text in the unit that
    /// the caller found not to read back, is not tried again.
    QORUnicodeString Exact(double mks, const QORUnicodeString& tried = QORUnicodeString()) const;

  private:
    QORUnicodeString _symbol;
    QORICkeMagnitude_var _magnitude;
    /// The magnitude's other units, the base unit first.
    std::vector<QORUnicodeString> _fallbacks;
  };
  /// True when `text` reads (with IsNumerical) as exactly `value`, the sign of 0 included.
  static bool ReadsBackAs(const QORUnicodeString& text, double value);
};
