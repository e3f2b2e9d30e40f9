// The words of a journal line, both ways: how a line splits into words, and how a text is written
// as one word so that it splits back the same. Journals, the facts of transcripts and the journals
// the studio records all write their words by this one rule.
#pragma once

#include "Framework/QORTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace qor {

/// The words of one line, or why it cannot be split (then `words` is empty).
struct SplitLine {
  std::vector<std::string> words;
  std::string error;
  bool Ok() const { return error.empty(); }
};

/// Splits `line` at runs of spaces and tabs. A word that starts with a double quote runs to the
/// next unescaped double quote and may hold spaces; inside it `\"` stands for a quote and `\\` for a
/// backslash, and `\n`, `\r`, `\t` for those control characters (as QuoteWord writes them); any
/// other backslash is an error. A quote inside an unquoted word, a closing quote followed by
/// something other than a space, and a quote left open are errors; outside quotes a backslash is
/// itself.
QOR_PLATFORM_API SplitLine SplitWords(std::string_view line);

/// `text` as one journal word, which SplitWords reads back as `text`: as is when it is not empty
/// and holds no space, quote, backslash or control character; else in double quotes with `\"` and
/// `\\` inside (and `\n`, `\r`, `\t` for those characters, so that the word stays on one line).
QOR_PLATFORM_API std::string QuoteWord(std::string_view text);
/// `text` always in double quotes, escaped as QuoteWord does.
QOR_PLATFORM_API std::string QuoteText(std::string_view text);

} // namespace qor
