// Draws the texts the monkey types.
#include "MonkeyTexts.h"

#include <array>
#include <string_view>

namespace zundrel {
namespace {

// Draws random strings for editors from one seeded engine. RandomEntryText throws for a kind of
// text, and the helpers build it with further throws or pick it from the fixed tables. Percent and
// Between both rest on Below, so each throw advances the same engine: adding, dropping or
// reordering one changes the later texts of a seed.
constexpr std::array<std::string_view, 17> kUnitSymbols{"mm", "m", "cm", "km", "in", "ft", "deg", "rad", "grad",
                                                        "kg", "g", "t",  "lb", "s",  "ms", "min", "h"};
/// Symbols that are no unit of the table, or a unit in the wrong case.
constexpr std::array<std::string_view, 6> kWrongSymbols{"furlong", "MM", "%", "Deg", "mmm", "m2"};
// The stated size has to match the entries: a larger one would append empty texts, a smaller one
// would not compile.
constexpr std::array<std::string_view, 14> kBooleanTexts{
    "true", "false", "TRUE", " False ", "vrai", "faux", "yes", "no", "1", "0", "on", "LiteralsNLS/true", "tru", ""};
constexpr std::array<std::string_view, 14> kOddNumbers{"1e308", "-1e308", "1e309", "-1e400", "1e-320", "0",   "-0",
                                                       "+.5",   "5.",     ".",     "1e",     "0x10",   "1,5", "--1"};
constexpr std::array<std::string_view, 9> kWords{"abc", "PN-042", "PN-12", "Steel S235",          "Aluminium 5754",
                                                 "é",   "µm",     "日本",  "a \"quoted\" \\ text"};

std::string Digits(MonkeyDice& dice, std::size_t count) {
  std::string digits;
  for (std::size_t i = 0; i < count; ++i)
    digits += static_cast<char>('0' + dice.Below(10));
  return digits;
}

/// A number in C notation: sign, digits, fraction, exponent, each now and then.
std::string Number(MonkeyDice& dice) {
  std::string text;
  if (dice.Percent(20)) text += dice.Percent(50) ? "-" : "+";
  // One to four digits, leading zeros included, so "0072" can come out.
  text += Digits(dice, 1 + dice.Below(4));
  if (dice.Percent(50)) {
    text += '.';
    text += Digits(dice, 1 + dice.Below(6));
  }
  if (dice.Percent(15)) {
    // One throw after the other, so that a seed makes the same text whatever the compiler.
    text += dice.Percent(50) ? 'e' : 'E';
    text += std::to_string(dice.Between(-12, 12));
  }
  return text;
}

std::string NumberWithUnit(MonkeyDice& dice) {
  std::string text = Number(dice);
  if (dice.Percent(40)) text += " ";
  // 85 in 100 get a symbol from the unit table, the rest a wrong one.
  if (dice.Percent(85)) return text + std::string(kUnitSymbols[dice.Below(kUnitSymbols.size())]);
  return text + std::string(kWrongSymbols[dice.Below(kWrongSymbols.size())]);
}

std::string Letters(MonkeyDice& dice) {
  std::string text;
  const std::size_t count = 1 + dice.Below(12);
  for (std::size_t i = 0; i < count; ++i)
    text += static_cast<char>((dice.Percent(50) ? 'a' : 'A') + dice.Below(26));
  return text;
}

/// A hundred characters or more: digits, letters or any printable character.
std::string LongText(MonkeyDice& dice) {
  // 100 to 299 characters.
  const std::size_t count = 100 + dice.Below(200);
  switch (dice.Below(3)) {
  case 0:
    return Digits(dice, count);
  case 1: {
    std::string text;
    // Letters adds 1 to 12 characters at a time, so the text can pass `count`: with 100 wanted, 99
    // present and 12 added, it ends at 111.
    while (text.size() < count)
      text += Letters(dice);
    return text;
  }
  default: {
    std::string text;
    // The 95 codes from space (32) to '~' (126) are the printable ASCII characters.
    for (std::size_t i = 0; i < count; ++i)
      text += static_cast<char>(' ' + dice.Below(95));
    return text;
  }
  }
}

} // namespace

std::size_t MonkeyDice::Below(std::size_t count) {
  if (count == 0) return 0;
  // The standard fixes the sequence of this engine but not the results of
  // std::uniform_int_distribution, hence the plain remainder.
  return static_cast<std::size_t>(_engine() % count);
}

bool MonkeyDice::Percent(int percent) {
  // Below(100) gives 0 to 99, so 0 is never true and 100 always is.
  return static_cast<int>(Below(100)) < percent;
}

long MonkeyDice::Between(long low, long high) {
  // Needs `low` <= `high`. Between(-12, 12) spans 25 values: Below(25) gives 0 to 24, and adding
  // -12 gives -12 to 12.
  return low + static_cast<long>(Below(static_cast<std::size_t>(high - low + 1)));
}

std::string RandomEntryText(MonkeyDice& dice, const std::vector<std::string>& shown) {
  switch (dice.Below(10)) {
  case 0:
  case 1:
    return Number(dice);
  case 2:
  case 3:
    return NumberWithUnit(dice);
  case 4:
    return std::string(kOddNumbers[dice.Below(kOddNumbers.size())]);
  case 5:
    return dice.Percent(50) ? Letters(dice) : std::string(kWords[dice.Below(kWords.size())]);
  case 6:
    return std::string(kBooleanTexts[dice.Below(kBooleanTexts.size())]);
  case 7:
    return dice.Percent(30) ? LongText(dice) : std::string();
  default:
    // Draws 8 and 9 land here. The test for emptiness matters because Below(0) returns 0, which
    // would index an empty list.
    if (!shown.empty()) return shown[dice.Below(shown.size())];
    return Number(dice);
  }
}

} // namespace zundrel
