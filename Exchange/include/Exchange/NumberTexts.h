// The number texts the table shows and the exchange writes: shown as the edit panel shows them, and exact
// texts, with a unit, that read back to the very number stored.
#pragma once

#include "Parameters/QORParameterServices.h"

#include <string>

namespace zundrel {

/// `value` as the edit panel shows a number: 9 decimals, or 9 significant digits (in exponent form
/// where needed) when 9 decimals would show 0 for a number that is not 0, move it by more than a
/// millionth of its size, or write more digits than a double holds. The table shows what the
/// panel shows, so that a value reads the same in both.
std::string ShownNumber(double value);
/// `mks` in the unit `symbol` of `magnitude` (its default unit when empty), shown as above; a
/// number beyond a double's range in that unit is shown in MKS.
std::string ShownInUnit(double mks, const QORUnicodeString& symbol, const QORICkeMagnitude_var& magnitude);
/// A text with the unit `symbol` (after a space) that IsNumerical reads back as exactly `mks`:
/// the shown text when it does, else the shortest digits in that unit, else the shortest MKS
/// digits in the magnitude's base unit. Without a magnitude, a number that reads back exactly.
std::string ExactInUnit(double mks, const QORUnicodeString& symbol, const QORICkeMagnitude_var& magnitude);
/// True when `text` reads (IsNumerical) as exactly `value`, bit for bit.
bool ReadsBackAs(const std::string& text, double value);

} // namespace zundrel
