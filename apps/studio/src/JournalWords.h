// Splitting journal lines into words and quoting words back, as the journal format writes them.
#pragma once

#include <string>
#include <vector>

namespace studio {

struct JournalLine {
  /// The words of the line; empty for a blank line or a comment.
  std::vector<std::string> words;
  /// Why the line could not be read ("" when it could).
  std::string error;
};

/// Splits one journal line: words separated by spaces, a word in double quotes may hold spaces,
/// with \" and \\ inside. Blank lines and lines starting with '#' give no words.
JournalLine SplitJournalLine(const std::string& line);

/// The word as a journal writes it: in double quotes (with \" and \\) when it is empty or holds a
/// space, a quote or a backslash, or always when `alwaysQuote` says so.
enum class Quoting { WhenNeeded, Always };
std::string QuoteJournalWord(const std::string& word, Quoting quoting = Quoting::WhenNeeded);

} // namespace studio
