// Number texts of the knowledge services, read and written without the user's locale.
//
// from_chars and to_chars never take the decimal point from the locale, unlike strtod and printf.
#include "Knowledge/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <vector>

namespace qor {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// Length of the C number at the start of `text` (0 when there is none).
std::size_t ScanCNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t integerDigits = 0;
  while (i < text.size() && IsDigit(text[i]))
    ++i, ++integerDigits;
  std::size_t fractionDigits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i]))
      ++i, ++fractionDigits;
  }
  if (integerDigits == 0 && fractionDigits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t exponent = i + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    std::size_t exponentDigits = 0;
    while (exponent + exponentDigits < text.size() && IsDigit(text[exponent + exponentDigits]))
      ++exponentDigits;
    // An "e" without digits is no exponent; what follows is then judged as a unit (and refused).
    if (exponentDigits > 0) i = exponent + exponentDigits;
  }
  return i;
}

/// The most digits whose whole number a double holds exactly (10^15 < 2^53).
constexpr std::size_t kExactDigits = 15;
constexpr std::array<double, kExactDigits + 1> kPowersOfTen = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

/// The number of a plain decimal of at most 15 digits ("12.345", "-0.00125"), nothing for any other
/// text. Its digits as a whole number and the power of ten of its decimals are both exact doubles,
/// so their one division is the correctly rounded number, the one from_chars finds: the texts that
/// the panels show and write are read without the general parse.
std::optional<double> ConvertShortDecimal(std::string_view text) {
  std::size_t i = 0;
  const bool negative = text[0] == '-';
  if (negative) ++i;
  std::uint64_t whole = 0;
  std::size_t digits = 0;
  std::size_t decimals = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!IsDigit(c) || ++digits > kExactDigits) return std::nullopt;
    whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
    if (point) ++decimals;
  }
  if (digits == 0) return std::nullopt;
  const double value = static_cast<double>(whole) / kPowersOfTen[decimals];
  return negative ? -value : value;
}

/// The number of a text that ScanCNumber found whole; nothing when it is out of range.
std::optional<double> ConvertScannedNumber(std::string_view text) {
  // from_chars takes no leading '+'.
  if (text.front() == '+') text.remove_prefix(1);
  if (std::optional<double> exact = ConvertShortDecimal(text)) return exact;
  double value = 0.0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

/// The unit symbols of the table by their last character: most number texts end with a digit that
/// few symbols end with ("m2"), so a text is compared with those few only.
const std::array<std::vector<std::string_view>, 256>& SymbolsByLastCharacter() {
  static const std::array<std::vector<std::string_view>, 256> symbols = [] {
    std::array<std::vector<std::string_view>, 256> byLast;
    for (const MagnitudeDefinition& magnitude : MagnitudeTable()) {
      for (const UnitDefinition& unit : magnitude.units) {
        if (!unit.symbol.empty()) byLast[static_cast<unsigned char>(unit.symbol.back())].push_back(unit.symbol);
      }
    }
    return byLast;
  }();
  return symbols;
}

} // namespace

std::string_view TrimSpaces(std::string_view text) {
  // Most texts have no space around them.
  if (text.empty() || (!IsSpace(text.front()) && !IsSpace(text.back()))) return text;
  while (!text.empty() && IsSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

std::optional<double> ParseCNumber(std::string_view text) {
  if (text.empty() || ScanCNumber(text) != text.size()) return std::nullopt;
  return ConvertScannedNumber(text);
}

std::optional<NumberWithUnit> ParseNumberWithUnit(std::string_view text) {
  text = TrimSpaces(text);
  std::size_t numberLength = ScanCNumber(text);
  if (numberLength == 0) return std::nullopt;
  std::optional<double> number = ConvertScannedNumber(text.substr(0, numberLength));
  if (!number) return std::nullopt;
  NumberWithUnit result;
  result.number = *number;
  std::string_view symbol = TrimSpaces(text.substr(numberLength));
  if (!symbol.empty()) {
    result.unit = FindAnyUnit(symbol, &result.magnitude);
    if (!result.unit) return std::nullopt;
  }
  if (!std::isfinite(result.MKS())) return std::nullopt;
  return result;
}

bool IsIntegerText(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
  }
  return true;
}

std::string FormatFixed(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if (decimals < 0) decimals = 0;
  // 400 integer digits cover the largest double; the precision is capped to fit the buffer.
  if (decimals > 500) decimals = 500;
  char buffer[1024];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return "nan";
  // Trailing zeros and point go before the text is made, so that it is made once.
  if (decimals > 0) {
    while (end[-1] == '0')
      --end;
    if (end[-1] == '.') --end;
  }
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  if (text == "-0") return "0";
  return std::string(text);
}

namespace {

/// The shortest text of `value`, in `buffer` when it is not one of the fixed words.
std::string_view ShortestText(double value, char (&buffer)[64]) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if (value == 0.0) return "0";
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "nan";
  return std::string_view(buffer, static_cast<std::size_t>(end - buffer));
}

} // namespace

std::string FormatShortest(double value) {
  char buffer[64];
  return std::string(ShortestText(value, buffer));
}

std::string FormatShortest(double value, std::string_view suffix) {
  char buffer[64];
  const std::string_view number = ShortestText(value, buffer);
  std::string text;
  text.reserve(number.size() + suffix.size());
  text += number;
  text += suffix;
  return text;
}

bool EndsWithUnitSymbol(std::string_view text) {
  text = TrimSpaces(text);
  if (text.empty()) return false;
  // Symbols hold letters, digits, '/' and '.' ("kg/m3", "N.m"): a symbol ends the text when the
  // character before it is no letter, so that "Total" does not end with the litre.
  for (std::string_view symbol : SymbolsByLastCharacter()[static_cast<unsigned char>(text.back())]) {
    if (!text.ends_with(symbol)) continue;
    const std::size_t before = text.size() - symbol.size();
    if (before == 0 || !IsLetter(text[before - 1])) return true;
  }
  return false;
}

} // namespace qor
