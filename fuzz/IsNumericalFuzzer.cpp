// Fuzzes IsNumerical with the unit rules. Any text: a refusal gives 0.0, an answer is finite, and
// spaces around never change it. A text of C-number characters only reads as the C library's own
// reading of it. A number written with a unit symbol of the table reads as the number times the
// unit's factor; the same symbol in capitals is no unit.
#include "FuzzCheck.h"

#include "Parameters/QORParameterServices.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

namespace {

/// The unit table as the model file format fixes it: each factor as a fraction, so that the
/// expected MKS number is computed in long double independently of the platform's own table.
struct Unit {
  const char* symbol;
  long double scale;
  long double divisor;
};
constexpr Unit kUnits[] = {
    {"mm", 1, 1000},
    {"m", 1, 1},
    {"cm", 1, 100},
    {"km", 1000, 1},
    {"in", 254, 10000},
    {"ft", 3048, 10000},
    {"deg", std::numbers::pi_v<long double>, 180},
    {"rad", 1, 1},
    {"grad", std::numbers::pi_v<long double>, 200},
    {"kg", 1, 1},
    {"g", 1, 1000},
    {"t", 1000, 1},
    {"lb", 45359237, 100000000},
    {"s", 1, 1},
    {"ms", 1, 1000},
    {"min", 60, 1},
    {"h", 3600, 1},
    {"mm2", 1, 1000000},
    {"cm2", 1, 10000},
    {"m2", 1, 1},
    {"in2", 64516, 100000000},
    {"ft2", 9290304, 100000000},
    {"mm3", 1, 1000000000},
    {"cm3", 1, 1000000},
    {"l", 1, 1000},
    {"m3", 1, 1},
    {"in3", 16387064, 1000000000000},
    {"kg/m3", 1, 1},
    {"g/cm3", 1000, 1},
    {"N", 1, 1},
    {"kN", 1000, 1},
    {"lbf", 44482216152605, 10000000000000},
    {"MPa", 1000000, 1},
    {"Pa", 1, 1},
    {"kPa", 1000, 1},
    {"bar", 100000, 1},
    {"psi", 44482216152605, 6451600000},
    {"N.m", 1, 1},
    {"N.mm", 1, 1000},
    {"m/s", 1, 1},
    {"mm/s", 1, 1000},
    {"km/h", 1000, 3600},
    {"Hz", 1, 1},
    {"kHz", 1000, 1},
    {"rpm", 1, 60},
};
constexpr std::size_t kUnitCount = sizeof kUnits / sizeof kUnits[0];

bool Read(const std::string& text, double& value) {
  return QORCkeValueServices::IsNumerical(QORUnicodeString(text), value);
}

void CheckAnyText(const std::string& text) {
  double value = 1.0;
  const bool numerical = Read(text, value);
  if (!numerical) {
    FUZZ_CHECK(value == 0.0, "a refused text gives 0.0: " + text);
    return;
  }
  FUZZ_CHECK(std::isfinite(value), "a read number is finite: " + text);
  double spaced = 0.0;
  FUZZ_CHECK(Read(" \t" + text + "  ", spaced) && spaced == value, "spaces around change nothing: " + text);
}

bool IsCNumberCharacter(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

/// Texts of sign, digits, point and exponent letters only: compared with strtod in the C locale,
/// where the C library reads the whole text to a finite number within range.
void CheckAgainstTheCLibrary(const std::string& text) {
  if (text.empty() || text.size() > 64) return;
  for (char c : text)
    if (!IsCNumberCharacter(c)) return;
  errno = 0;
  char* end = nullptr;
  const double expected = std::strtod(text.c_str(), &end);
  if (errno == ERANGE) return; // out of range: the platform refuses, as documented
  const bool whole = end == text.c_str() + text.size() && std::isfinite(expected);
  double value = 0.0;
  const bool numerical = Read(text, value);
  FUZZ_CHECK(numerical == whole, "reads as a number exactly when the C library does: " + text);
  if (whole) FUZZ_CHECK(value == expected, "reads the C library's number: " + text);
}

/// From 10 bytes: a finite number, a unit of the table, the spaces before it, whether the symbol
/// is written in capitals.
void CheckNumberWithUnit(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return;
  double number = 0.0;
  std::memcpy(&number, data, sizeof number);
  if (!std::isfinite(number)) return;
  const Unit& unit = kUnits[data[8] % kUnitCount];
  const int spaces = data[9] % 3;
  const bool capitals = (data[9] & 0x80) != 0;

  char digits[64];
  auto [stop, error] = std::to_chars(digits, digits + sizeof digits, number);
  FUZZ_CHECK(error == std::errc(), "the test's own number text");
  std::string symbol = unit.symbol;
  if (capitals) {
    for (char& c : symbol)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // A symbol without small letters ("N") is the same in capitals.
    if (symbol == unit.symbol) return;
  }
  const std::string text = std::string(digits, stop) + std::string(static_cast<std::size_t>(spaces), ' ') + symbol;

  double value = 0.0;
  const bool numerical = Read(text, value);
  if (capitals) {
    FUZZ_CHECK(!numerical && value == 0.0, "unit symbols are matched with their case: " + text);
    return;
  }
  const long double expected = static_cast<long double>(number) * unit.scale / unit.divisor;
  const long double largest = std::numeric_limits<double>::max();
  if (std::fabs(expected) > largest) {
    FUZZ_CHECK(!numerical, "a number too large in MKS units is refused: " + text);
    return;
  }
  // Just below the largest double the rounded product may still overflow: either answer is fine.
  if (std::fabs(expected) > largest * 0.999L) return;
  FUZZ_CHECK(numerical, "a number with a unit of the table is read: " + text);
  // Subnormal results keep few digits, so only numbers well above them are compared closely.
  if (std::fabs(expected) < 1e-290L) return;
  const long double drift = std::fabs(static_cast<long double>(value) - expected) / std::fabs(expected);
  FUZZ_CHECK(drift < 1e-15L, "the number times the unit's factor: " + text + " gave " + std::to_string(value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(zundrel::fuzz::AsText(data, size));
  CheckAnyText(text);
  CheckAgainstTheCLibrary(text);
  CheckNumberWithUnit(data, size);
  return 0;
}
