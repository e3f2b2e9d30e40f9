// The number texts the table shows and the exchange writes.
#include "Exchange/NumberTexts.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace zundrel {

namespace {

// Turns a stored double into one of two texts: a readable one for display, and an exact one that
// reads back to the very same bits. The exact text starts from the readable one and keeps it when
// the read-back test passes. Otherwise it moves to the shortest digits in the unit, and last to
// the stored number with its base unit.
constexpr int kShownDecimals = 9;
constexpr int kShownSignificantDigits = 9;
constexpr double kShownRelativeError = 1e-6;
constexpr double kLongestFixed = 1e17;
// From this size on 9 decimals move a number by less than a millionth of it.
constexpr double kSmallestSafeFixed = 1e-3;

// Without a precision, to_chars writes the fewest digits that still read back to the same double,
// so 0.1 gives "0.1".
std::string Shortest(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string SignificantDigits(double value) {
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, kShownSignificantDigits);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

// Judges the text and not only the size: for 0.0000123456 shown as "0.000012346" the error is
// 4e-10, far above a millionth of the number, so it is lost, while 0.0005 in full is kept.
bool LosesTheNumber(const std::string& fixed, double value) {
  const double size = std::fabs(value);
  if (size >= kLongestFixed) return true;
  if (size >= kSmallestSafeFixed) return false;
  double shown = 0.0;
  if (!QORCkeValueServices::IsNumerical(QORUnicodeString(fixed), shown) || shown == 0.0) return true;
  return std::fabs(shown - value) > kShownRelativeError * size;
}

// The result starts as the MKS number because ShownInUnit ignores the returned flag and shows
// whatever is there.
bool ToUnit(double mks, const QORUnicodeString& symbol, const QORICkeMagnitude_var& magnitude, double& result) {
  result = mks;
  return SUCCEEDED(QORCkeValueServices::MKSToUnitGivenBySymbol(mks, symbol, result, magnitude));
}

/// The symbol of the unit in which a number of `magnitude` is itself.
std::string BaseSymbol(const QORICkeMagnitude_var& magnitude) {
  QORListValQORBaseUnknown_var* units = magnitude ? magnitude->ListUnits() : nullptr;
  for (int position = 1; units && position <= units->Size(); ++position) {
    QORICkeUnit_var unit((*units)[position]);
    if (!unit) continue;
    double one = 0.0;
    double tenth = 0.0;
    const QORUnicodeString symbol = unit->GetSymbol();
    // A conversion can leave 1 alone and still change other numbers, so 0.1 must come through
    // unchanged too.
    if (ToUnit(1.0, symbol, magnitude, one) && one == 1.0 && ToUnit(0.1, symbol, magnitude, tenth) && tenth == 0.1)
      return symbol.Utf8();
  }
  return std::string();
}

} // namespace

std::string ShownNumber(double value) {
  const std::string fixed = QORCkeNumbersDisplay::DoubleToUString(value, kShownDecimals).Utf8();
  if (value == 0.0 || !std::isfinite(value) || !LosesTheNumber(fixed, value)) return fixed;
  return SignificantDigits(value);
}

std::string ShownInUnit(double mks, const QORUnicodeString& symbol, const QORICkeMagnitude_var& magnitude) {
  double shown = mks;
  ToUnit(mks, symbol, magnitude, shown);
  // A conversion that ends in infinity, or in zero for a number that is not zero, would hide the
  // value, so the stored number is shown instead.
  if (!std::isfinite(shown) || (shown == 0.0 && mks != 0.0)) return SignificantDigits(mks);
  return ShownNumber(shown);
}

bool ReadsBackAs(const std::string& text, double value) {
  double read = 0.0;
  if (!QORCkeValueServices::IsNumerical(QORUnicodeString(text), read)) return false;
  // Comparing bits tells -0.0 from 0.0, which == would not.
  return std::bit_cast<std::uint64_t>(read) == std::bit_cast<std::uint64_t>(value);
}

std::string ExactInUnit(double mks, const QORUnicodeString& symbol, const QORICkeMagnitude_var& magnitude) {
  if (!magnitude) {
    const std::string shown = ShownNumber(mks);
    return ReadsBackAs(shown, mks) ? shown : Shortest(mks);
  }
  QORUnicodeString unit = symbol;
  if (unit.IsEmpty()) {
    QORICkeUnit_var defaultUnit = magnitude->GetDefaultUnit();
    if (defaultUnit) unit = defaultUnit->GetSymbol();
  }
  double inUnit = 0.0;
  if (ToUnit(mks, unit, magnitude, inUnit) && std::isfinite(inUnit)) {
    const std::string suffix = unit.IsEmpty() ? std::string() : " " + unit.Utf8();
    const std::string shown = ShownNumber(inUnit) + suffix;
    // The whole text is tested against the MKS number, unit included, since the conversion there
    // and back can itself change the last bit.
    if (ReadsBackAs(shown, mks)) return shown;
    const std::string digits = Shortest(inUnit) + suffix;
    if (ReadsBackAs(digits, mks)) return digits;
  }
  const std::string base = BaseSymbol(magnitude);
  return Shortest(mks) + (base.empty() ? std::string() : " " + base);
}

} // namespace zundrel
