// Splits journal lines into words and writes texts as words, by the one rule (docs/formats.md).
#include "Platform/JournalWords.h"

namespace qor {
namespace {

// Escapes of quoted words: a quote and a backslash, and the control characters that catalog texts
// may hold. Each escape letter stands for the character at the same place.
constexpr std::string_view kEscapeLetters = "\"\\nrt";
constexpr std::string_view kEscapedCharacters = "\"\\\n\r\t";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool NeedsQuotes(std::string_view text) {
  if (text.empty()) return true;
  for (unsigned char c : text) {
    if (c <= ' ' || c == '"' || c == '\\' || c == 0x7F) return true;
  }
  return false;
}

} // namespace

SplitLine SplitWords(std::string_view line) {
  SplitLine result;
  auto fail = [&result](std::string why) {
    result.words.clear();
    result.error = "bad quoting: " + std::move(why);
    return result;
  };
  std::size_t i = 0;
  while (i < line.size()) {
    if (IsBlank(line[i])) {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] != '"') {
      while (i < line.size() && !IsBlank(line[i])) {
        if (line[i] == '"') return fail("a quote inside a word (write the whole word in quotes, with \\\")");
        word += line[i++];
      }
      result.words.push_back(std::move(word));
      continue;
    }
    ++i; // the opening quote
    bool closed = false;
    while (i < line.size()) {
      const char c = line[i++];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c != '\\') {
        word += c;
        continue;
      }
      if (i == line.size()) return fail("a backslash at the end of the line");
      const char escaped = line[i++];
      const std::size_t known = kEscapeLetters.find(escaped);
      if (known == std::string_view::npos)
        return fail(std::string("unknown escape \\") + escaped + " (known: \\\" \\\\ \\n \\r \\t)");
      word += kEscapedCharacters[known];
    }
    if (!closed) return fail("a quoted word is not closed");
    if (i < line.size() && !IsBlank(line[i])) return fail("a closing quote must be followed by a space");
    result.words.push_back(std::move(word));
  }
  return result;
}

std::string QuoteText(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    const std::size_t escaped = kEscapedCharacters.find(c);
    if (escaped == std::string_view::npos) {
      quoted += c;
      continue;
    }
    quoted += '\\';
    quoted += kEscapeLetters[escaped];
  }
  quoted += '"';
  return quoted;
}

std::string QuoteWord(std::string_view text) {
  return NeedsQuotes(text) ? QuoteText(text) : std::string(text);
}

} // namespace qor
