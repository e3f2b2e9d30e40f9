// How the words of an expectation are compared with what a session holds: numbers with a relative
// tolerance, texts exactly, Booleans as true/false, and `none` for what does not exist.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zundrel {

/// True when `found` is within a relative tolerance of 1e-9 of `expected` (exact for zero).
bool NumbersMatch(double expected, double found);

/// A whole word in C notation ("12", "-1.5e-3"), or nothing. Units are not read: numbers are
/// compared as the parameter stores them.
std::optional<double> ParseNumber(std::string_view word);

/// The shortest text that reads back as `value` ("0.0125", "1e-05").
std::string FormatNumber(double value);

/// Words as a journal writes them, separated by spaces; "(nothing)" for no word.
std::string JoinWords(const std::vector<std::string>& words);

/// What a session holds for one field: nothing, a number, a text, a Boolean or a list of them.
class FoundValue {
public:
  using Item = std::variant<double, bool, std::string>;

  static FoundValue None();
  static FoundValue Number(double value);
  static FoundValue Boolean(bool value);
  static FoundValue Text(std::string value);
  static FoundValue List(std::vector<Item> items);

  /// A copy that `none` also matches: a stored value that stands for nothing (a limit whose mode
  /// is 0 keeps a value all the same).
  FoundValue OrNone() const;

  /// True when the words of an expectation describe this value. A scalar takes one word; a list
  /// takes one word per entry, and an empty list takes no word or `none`.
  bool Matches(const std::vector<std::string>& words) const;
  /// The value as an expectation would write it.
  std::string Describe() const;
  /// The words an `expect param` line gives for this value so that it matches: `none` for
  /// nothing (and for a value that stands for none), one word per list entry, numbers in their
  /// shortest exact form. Texts are the words themselves, not yet quoted.
  std::vector<std::string> Words() const;

private:
  enum class Shape { None, Scalar, List };
  Shape _shape = Shape::None;
  std::vector<Item> _items;
  bool _noneMatches = false;
};

/// The outcome of one expectation: whether it held, and both sides as the transcript shows them.
struct Verdict {
  bool holds = true;
  std::string expected;
  std::string found;
};

/// Compares word lists exactly, in order.
Verdict CompareTexts(const std::vector<std::string>& expected, const std::vector<std::string>& found);
/// Compares the words with a found value.
Verdict CompareValue(const std::vector<std::string>& expected, const FoundValue& found);

} // namespace zundrel
