// Words that the exchange with a spreadsheet says to a person (a refused line of a CSV file, a
// paste that does not fit, a change the panel would not take), kept as an English pattern and its
// values: the studio shows them in the user's language, the runner in English.
#pragma once

#include <string>
#include <vector>

namespace zundrel {

/// An English pattern with %1, %2... and the values that fill them. The patterns are marked with
/// QT_TRANSLATE_NOOP("zundrel::ExchangeText", ...) where they are written, so that the translation
/// tools find them; the window translates the pattern, then fills it.
struct ExchangeText {
  std::string pattern;
  std::vector<std::string> values;

  bool IsEmpty() const { return pattern.empty(); }
  /// The pattern filled with the values, in English.
  std::string English() const;
  bool operator==(const ExchangeText&) const = default;
};

/// `pattern` with each %1 to %9 replaced by the value of that number, in one pass (a value that
/// holds "%2" stays as it is).
std::string FillPattern(const std::string& pattern, const std::vector<std::string>& values);

} // namespace zundrel

// The translation tools read the sources as text: the mark needs no Qt header.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, text) text
#endif
