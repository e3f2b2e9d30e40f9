// Compares the words of expectations with the values a session holds.
#include "Journal/Comparison.h"

#include "Journal/JournalSyntax.h"

#include "Platform/JournalWords.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace zundrel {
namespace {

// Judges the words an expectation lists against a value the session holds, and words both sides
// for the verdict. A found value keeps a shape (none, scalar or list) beside its items, and
// `Matches` goes by the shape first, then item by item. Numbers are compared as numbers within a
// relative tolerance, while texts and Booleans must match exactly. Each comparison builds the
// descriptions of both sides even when it holds.
constexpr double kRelativeTolerance = 1e-9;

bool ItemMatches(const FoundValue::Item& item, const std::string& word) {
  if (const double* number = std::get_if<double>(&item)) {
    std::optional<double> expected = ParseNumber(word);
    return expected && NumbersMatch(*expected, *number);
  }
  if (const bool* truth = std::get_if<bool>(&item)) return word == (*truth ? "true" : "false");
  return std::get<std::string>(item) == word;
}

std::string DescribeItem(const FoundValue::Item& item) {
  if (const double* number = std::get_if<double>(&item)) return FormatNumber(*number);
  if (const bool* truth = std::get_if<bool>(&item)) return *truth ? "true" : "false";
  return qor::QuoteWord(std::get<std::string>(item));
}

bool IsNone(const std::vector<std::string>& words) {
  return words.size() == 1 && words[0] == "none";
}

} // namespace

// The margin grows with the larger magnitude: 1000 against 1000.0000005 differs by 5e-7, under the
// 1e-6 allowed, and matches. Near zero it all but vanishes, so 0 matches only 0: against 1e-12 the
// margin is 1e-21. The equality test comes first so that equal infinities match; the next line
// then keeps an infinite margin from matching everything.
bool NumbersMatch(double expected, double found) {
  if (expected == found) return true;
  if (!std::isfinite(expected) || !std::isfinite(found)) return false;
  return std::fabs(expected - found) <= kRelativeTolerance * std::max(std::fabs(expected), std::fabs(found));
}

std::optional<double> ParseNumber(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1); // from_chars refuses a plus sign
  if (word.empty()) return std::nullopt;
  double value = 0.0;
  const char* end = word.data() + word.size();
  auto [stop, error] = std::from_chars(word.data(), end, value, std::chars_format::general);
  // The whole word must be a finite number: "12mm" stops before the end, "1e400" is out of range,
  // and "inf" parses but is turned down here.
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string FormatNumber(double value) {
  std::array<char, 64> buffer{};
  // Without a precision, to_chars writes the shortest text that reads back as the same double, so
  // a printed value can be pasted into an expectation.
  auto [stop, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (error != std::errc()) return "?";
  return std::string(buffer.data(), stop);
}

std::string JoinWords(const std::vector<std::string>& words) {
  if (words.empty()) return "(nothing)";
  std::string joined;
  for (const std::string& word : words) {
    if (!joined.empty()) joined += ' ';
    joined += qor::QuoteWord(word);
  }
  return joined;
}

FoundValue FoundValue::None() {
  return FoundValue();
}

FoundValue FoundValue::Number(double value) {
  FoundValue found;
  found._shape = Shape::Scalar;
  found._items = {value};
  return found;
}

FoundValue FoundValue::Boolean(bool value) {
  FoundValue found;
  found._shape = Shape::Scalar;
  found._items = {value};
  return found;
}

FoundValue FoundValue::Text(std::string value) {
  FoundValue found;
  found._shape = Shape::Scalar;
  found._items = {std::move(value)};
  return found;
}

FoundValue FoundValue::List(std::vector<Item> items) {
  FoundValue found;
  found._shape = Shape::List;
  found._items = std::move(items);
  return found;
}

// Works on a copy that keeps its items, so the value then matches either its own words or a lone
// `none`.
FoundValue FoundValue::OrNone() const {
  FoundValue copy = *this;
  copy._noneMatches = true;
  return copy;
}

bool FoundValue::Matches(const std::vector<std::string>& words) const {
  if (_noneMatches && IsNone(words)) return true;
  switch (_shape) {
  case Shape::None:
    return IsNone(words);
  case Shape::Scalar:
    return words.size() == 1 && ItemMatches(_items.front(), words.front());
  case Shape::List:
    // An empty list is matched by no words at all or by `none`; a list with items needs as many
    // words, in the same order.
    if (_items.empty()) return words.empty() || IsNone(words);
    if (words.size() != _items.size()) return false;
    for (std::size_t i = 0; i < words.size(); ++i)
      if (!ItemMatches(_items[i], words[i])) return false;
    return true;
  }
  return false;
}

std::string FoundValue::Describe() const {
  if (_shape == Shape::None) return "none";
  if (_shape == Shape::List && _items.empty()) return "(nothing)";
  std::string text;
  for (const Item& item : _items) {
    if (!text.empty()) text += ' ';
    text += DescribeItem(item);
  }
  if (_noneMatches) text += " (stands for none)";
  return text;
}

std::vector<std::string> FoundValue::Words() const {
  // A value that also stands for none gives `none` here, not its stored items, unlike `Describe`,
  // which shows both.
  if (_shape == Shape::None || _noneMatches) return {"none"};
  std::vector<std::string> words;
  for (const Item& item : _items) {
    if (const double* number = std::get_if<double>(&item)) {
      words.push_back(FormatNumber(*number));
    } else if (const bool* truth = std::get_if<bool>(&item)) {
      words.emplace_back(*truth ? "true" : "false");
    } else {
      words.push_back(std::get<std::string>(item));
    }
  }
  return words;
}

Verdict CompareTexts(const std::vector<std::string>& expected, const std::vector<std::string>& found) {
  return Verdict{expected == found, JoinWords(expected), JoinWords(found)};
}

Verdict CompareValue(const std::vector<std::string>& expected, const FoundValue& found) {
  return Verdict{found.Matches(expected), JoinWords(expected), found.Describe()};
}

} // namespace zundrel
