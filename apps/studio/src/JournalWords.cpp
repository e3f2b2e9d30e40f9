// Splitting journal lines into words and quoting words back.
#include "JournalWords.h"

namespace studio {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool NeedsQuotes(const std::string& word) {
  // An empty word must be quoted, or it would vanish when the line is split again.
  if (word.empty()) return true;
  for (char c : word) {
    if (IsSpace(c) || c == '"' || c == '\\') return true;
  }
  return false;
}

} // namespace

JournalLine SplitJournalLine(const std::string& line) {
  JournalLine result;
  std::size_t at = 0;
  while (at < line.size() && IsSpace(line[at]))
    ++at;
  if (at == line.size() || line[at] == '#') return result;

  while (at < line.size()) {
    if (IsSpace(line[at])) {
      ++at;
      continue;
    }
    std::string word;
    if (line[at] != '"') {
      // Outside quotes a quote or backslash in the middle of a word is plain text: `ab"c` is one
      // word. After a closing quote a new word starts even without a space, so `"a"b` gives `a`
      // and `b`.
      while (at < line.size() && !IsSpace(line[at]))
        word += line[at++];
      result.words.push_back(word);
      continue;
    }
    ++at; // opening quote
    bool closed = false;
    while (at < line.size()) {
      char c = line[at++];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c == '\\' && at < line.size() && (line[at] == '"' || line[at] == '\\')) c = line[at++];
      word += c;
    }
    if (!closed) {
      // The words already split are dropped, so a caller cannot act on half a line.
      result.words.clear();
      result.error = "a quoted word is not closed";
      return result;
    }
    result.words.push_back(word);
  }
  return result;
}

std::string QuoteJournalWord(const std::string& word, Quoting quoting) {
  if (quoting == Quoting::WhenNeeded && !NeedsQuotes(word)) return word;
  std::string quoted = "\"";
  for (char c : word) {
    // These two escapes are exactly the ones SplitJournalLine undoes, so a quoted word is read
    // back unchanged.
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

} // namespace studio
