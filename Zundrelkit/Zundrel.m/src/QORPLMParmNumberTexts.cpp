// The texts the edit panel shows for numbers, and the texts its command writes for stored numbers.
#include "QORPLMParmNumberTexts.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

namespace {

/// The decimals of a shown number: the panel's texts have always shown 9.
constexpr int ShownDecimals = 9;
constexpr int ShownSignificantDigits = 9;
/// A shown text may move its number by at most this part of its size.
constexpr double ShownRelativeError = 1e-6;
/// From this size on, the digits of a number's fixed text go beyond the 17 that a double holds
/// (1.7e305 would show 306 digits, most of them the binary expansion's, not the number's).
constexpr double LongestFixed = 1e17;
/// The power of ten by which a number beyond a double's range in its unit is brought back into it
/// before its digits are taken.
constexpr int RangeShift = 100;

QORUnicodeString Text(const char* begin, const char* end) {
  return QORUnicodeString(std::string(begin, end));
}

/// The shortest text from which a C number reader gets `value` back ("0.0125", "1e-10", "-0").
QORUnicodeString Shortest(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return QORUnicodeString();
  return Text(buffer, end);
}

QORUnicodeString SignificantDigits(double value) {
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, ShownSignificantDigits);
  if (error != std::errc()) return QORUnicodeString();
  return Text(buffer, end);
}

/// From this size on 9 decimals round a number by less than a millionth of it (half of 1e-9 is
/// less than a millionth of 1e-3): its fixed text need not be read back to know.
constexpr double SmallestSafeFixed = 1e-3;

bool LosesTheNumber(const QORUnicodeString& fixed, double value) {
  const double size = std::fabs(value);
  if (size >= LongestFixed) return true;
  if (size >= SmallestSafeFixed) return false;
  double shown = 0.0;
  if (!QORCkeValueServices::IsNumerical(fixed, shown) || shown == 0.0) return true;
  return std::fabs(shown - value) > ShownRelativeError * std::fabs(value);
}

/// `mks` in the unit `symbol`, or nothing when the unit is unknown.
bool ToUnit(double mks, const QORUnicodeString& symbol, const QORICkeMagnitude_var& magnitude, double& result) {
  result = mks;
  return SUCCEEDED(QORCkeValueServices::MKSToUnitGivenBySymbol(mks, symbol, result, magnitude));
}

/// `digits` ("d.dddde+XX") with `shift` added to its exponent, trailing zeros of the mantissa removed.
QORUnicodeString ShiftedExponent(const std::string& digits, int shift) {
  const std::size_t mark = digits.find('e');
  if (mark == std::string::npos) return QORUnicodeString(digits);
  std::string mantissa = digits.substr(0, mark);
  if (mantissa.find('.') != std::string::npos) {
    while (mantissa.back() == '0')
      mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  const int exponent = std::atoi(digits.c_str() + mark + 1) + shift;
  const int size = exponent < 0 ? -exponent : exponent;
  // Two digits at least, as printf writes exponents; appended, as a literal put before a temporary
  // string makes GCC 12 at -O3 warn of an overlapping copy.
  std::string text = mantissa;
  text += exponent < 0 ? "e-" : "e+";
  if (size < 10) text += '0';
  text += std::to_string(size);
  return QORUnicodeString(std::move(text));
}

/// A number whose value in the unit is beyond a double's range: its digits are taken from the
/// number brought back into the range, and the exponent is put right afterwards.
QORUnicodeString ShownBeyondRange(double mks, bool tooLarge, const QORUnicodeString& symbol,
                                  const QORICkeMagnitude_var& magnitude) {
  const double shift = std::pow(10.0, RangeShift);
  double scaled = 0.0;
  ToUnit(tooLarge ? mks / shift : mks * shift, symbol, magnitude, scaled);
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, scaled, std::chars_format::scientific, ShownSignificantDigits - 1);
  if (error != std::errc() || !std::isfinite(scaled)) return SignificantDigits(mks);
  return ShiftedExponent(std::string(buffer, end), tooLarge ? RangeShift : -RangeShift);
}

} // namespace

QORUnicodeString QORPLMParmNumberTexts::Shown(double value) {
  QORUnicodeString fixed = QORCkeNumbersDisplay::DoubleToUString(value, ShownDecimals, 0, false);
  if (value == 0.0 || !std::isfinite(value) || !LosesTheNumber(fixed, value)) return fixed;
  return SignificantDigits(value);
}

QORUnicodeString QORPLMParmNumberTexts::Narrowed(double value, int decimals) {
  QORUnicodeString fixed = QORCkeNumbersDisplay::DoubleToUString(value, decimals, 0, false);
  if (value == 0.0 || !std::isfinite(value)) return fixed;
  double shown = 0.0;
  const bool vanishes = !QORCkeValueServices::IsNumerical(fixed, shown) || shown == 0.0;
  if (std::fabs(value) < LongestFixed && !vanishes) return fixed;
  return SignificantDigits(value);
}

QORUnicodeString QORPLMParmNumberTexts::ShownInUnit(double mks, const QORUnicodeString& symbol,
                                                    const QORICkeMagnitude_var& magnitude) {
  double shown = mks;
  ToUnit(mks, symbol, magnitude, shown);
  if (!std::isfinite(mks) || (std::isfinite(shown) && (shown != 0.0 || mks == 0.0))) return Shown(shown);
  return ShownBeyondRange(mks, !std::isfinite(shown), symbol, magnitude);
}

QORUnicodeString QORPLMParmNumberTexts::Exact(double value) {
  const QORUnicodeString shown = Shown(value);
  if (ReadsBackAs(shown, value)) return shown;
  return Shortest(value);
}

QORPLMParmNumberTexts::InUnit::InUnit(const QORUnicodeString& symbol, const QORICkeMagnitude_var& magnitude)
    : _symbol(symbol), _magnitude(magnitude) {
  QORListValQORBaseUnknown_var* units = magnitude ? magnitude->ListUnits() : nullptr;
  for (int position = 1; units && position <= units->Size(); ++position) {
    QORICkeUnit_var unit((*units)[position]);
    const QORUnicodeString other = unit ? unit->GetSymbol() : QORUnicodeString();
    if (other.IsEmpty() || other == symbol) continue;
    // In the base unit a number is itself, whatever it is.
    double one = 0.0, tenth = 0.0;
    const bool base =
        ToUnit(1.0, other, magnitude, one) && one == 1.0 && ToUnit(0.1, other, magnitude, tenth) && tenth == 0.1;
    _fallbacks.insert(base ? _fallbacks.begin() : _fallbacks.end(), other);
  }
}

QORUnicodeString QORPLMParmNumberTexts::InUnit::Exact(double mks, const QORUnicodeString& tried) const {
  const auto readsBack = [&](const QORUnicodeString& text) { return text != tried && ReadsBackAs(text, mks); };
  double shown = 0.0;
  if (ToUnit(mks, _symbol, _magnitude, shown) && std::isfinite(shown)) {
    // The text the user saw is the nicest to find in a record of the writes; a caller that tried
    // a text has tried that one.
    const QORUnicodeString seen = tried.IsEmpty() ? Shown(shown) + _symbol : tried;
    if (readsBack(seen)) return seen;
    const QORUnicodeString digits = Shortest(shown) + _symbol;
    if (digits != seen && readsBack(digits)) return digits;
  }
  for (const QORUnicodeString& other : _fallbacks) {
    if (!ToUnit(mks, other, _magnitude, shown) || !std::isfinite(shown)) continue;
    const QORUnicodeString digits = Shortest(shown) + other;
    if (readsBack(digits)) return digits;
  }
  // A number without unit is read as MKS.
  return Shortest(mks);
}

bool QORPLMParmNumberTexts::ReadsBackAs(const QORUnicodeString& text, double value) {
  double read = 0.0;
  if (!QORCkeValueServices::IsNumerical(text, read)) return false;
  return std::bit_cast<std::uint64_t>(read) == std::bit_cast<std::uint64_t>(value);
}
