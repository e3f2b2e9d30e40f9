// Tables as delimited text (RFC 4180).
#include "Exchange/DelimitedText.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace zundrel {

namespace {

// Turns delimited text into rows and back, and marks cell texts that a spreadsheet would run as
// formulas. The reader first has the whole text checked as UTF-8, then walks it byte by byte; the
// delimiter, quote and line ends are ASCII, so they cannot occur inside a longer UTF-8 character.
// Writer and reader depend on each other: whatever the reader treats specially, the writer puts in
// quotes. The formula guard is a separate step that neither of them calls.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool NeedsQuotes(const std::string& field, char delimiter) {
  if (field.empty()) return false;
  if (field.front() == ' ' || field.back() == ' ') return true;
  // A reader skips the mark at the start of a text: a first field that begins with it would lose it.
  if (field.starts_with(kByteOrderMark)) return true;
  return field.find_first_of(std::string{delimiter, '"', '\r', '\n'}) != std::string::npos;
}

bool IsFormulaStart(char first) {
  return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
}

bool IsDigit(char character) {
  return character >= '0' && character <= '9';
}

} // namespace

// Scans sign, digits with one point, then exponent, and accepts only if that reaches the end of
// the text. "5." and ".5" pass, since one digit on either side is enough; "." and "1e" fail, and
// "1.2.3" stops at its second point.
bool IsPlainNumber(const std::string& text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  std::size_t digits = 0;
  bool point = false;
  for (; at < text.size(); ++at) {
    if (IsDigit(text[at])) {
      ++digits;
    } else if (text[at] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t exponent = at;
    while (at < text.size() && IsDigit(text[at]))
      ++at;
    if (at == exponent) return false;
  }
  return at == text.size();
}

ExchangeText MalformedText(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length =
      static_cast<std::int32_t>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(INT32_MAX)));
  int line = 1;
  int column = 1;
  std::int32_t at = 0;
  while (at < length) {
    const std::int32_t start = at;
    UChar32 character = 0;
    // U8_NEXT moves `at` past the character and gives a negative value for an ill-formed sequence,
    // so `start` is kept to report the byte where that sequence began.
    U8_NEXT(bytes, at, length, character);
    if (character < 0) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(bytes[start]));
      return {QT_TRANSLATE_NOOP("zundrel::ExchangeText",
                                "line %1, column %2: byte %3 is not UTF-8 text (save the file as UTF-8)"),
              {std::to_string(line), std::to_string(column), byte}};
    }
    if (character == 0)
      return {QT_TRANSLATE_NOOP("zundrel::ExchangeText", "line %1, column %2: a NUL byte, which no text holds"),
              {std::to_string(line), std::to_string(column)}};
    // `at` is already on the next byte here. The CR of a CRLF pair is left to its LF, so the pair
    // counts as one line, and that CR does not advance the column.
    if (character == '\n' || (character == '\r' && (at == length || bytes[at] != '\n'))) {
      ++line;
      column = 1;
      continue;
    }
    if (character != '\r') ++column;
  }
  return {};
}

ReadTable ReadDelimited(std::string_view text, char delimiter) {
  ReadTable table;
  table.error = MalformedText(text);
  if (!table.Ok()) return table;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::size_t at = 0;
  int line = 1;
  TextRow row;
  std::string field;
  // Tells a field not begun from one that is begun but empty, such as "". It decides whether a
  // quote opens a quoted field or is plain text, and whether a last record exists.
  bool fieldStarted = false;
  auto endField = [&] {
    row.push_back(std::move(field));
    // A moved-from string has no specified content, so it is cleared before the next field is
    // appended to it.
    field.clear();
    fieldStarted = false;
  };
  auto endRecord = [&] {
    endField();
    table.rows.push_back(std::move(row));
    row.clear();
  };
  while (at < text.size()) {
    const char next = text[at];
    if (next == '"' && !fieldStarted) {
      // A quoted field: up to the quote that is not doubled.
      const int opened = line;
      ++at;
      bool closed = false;
      while (at < text.size()) {
        const char inside = text[at++];
        if (inside == '"') {
          if (at < text.size() && text[at] == '"') {
            field += '"';
            ++at;
            continue;
          }
          closed = true;
          break;
        }
        if (inside == '\n' || (inside == '\r' && (at == text.size() || text[at] != '\n'))) ++line;
        field += inside;
      }
      if (!closed) {
        table.rows.clear();
        table.error = {QT_TRANSLATE_NOOP("zundrel::ExchangeText", "line %1: a quoted field is never closed"),
                       {std::to_string(opened)}};
        return table;
      }
      fieldStarted = true;
      const bool atEnd = at == text.size();
      // The end of the text counts as a line end, so a closing quote may be the last byte. A
      // delimiter or line break found here is not consumed: the next turn of the loop ends the
      // field.
      const char after = atEnd ? '\n' : text[at];
      if (after != delimiter && after != '\n' && after != '\r') {
        table.rows.clear();
        table.error = {QT_TRANSLATE_NOOP("zundrel::ExchangeText", "line %1: text after a closing quote"),
                       {std::to_string(line)}};
        return table;
      }
      continue;
    }
    if (next == delimiter) {
      endField();
      ++at;
      continue;
    }
    if (next == '\n' || next == '\r') {
      endRecord();
      at += next == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
      ++line;
      continue;
    }
    field += next;
    fieldStarted = true;
    ++at;
  }
  // A last record without a line end; a blank last line is none.
  if (fieldStarted || !row.empty()) endRecord();
  return table;
}

std::string WriteDelimited(const std::vector<TextRow>& rows, char delimiter) {
  std::string text;
  for (const TextRow& row : rows) {
    for (std::size_t index = 0; index < row.size(); ++index) {
      if (index > 0) text += delimiter;
      const std::string& field = row[index];
      // A record of one empty field would read as a blank line: it is quoted.
      if (!NeedsQuotes(field, delimiter) && !(row.size() == 1 && field.empty())) {
        text += field;
        continue;
      }
      text += '"';
      for (char character : field) {
        // Quotes are doubled: a"b is written as "a""b".
        if (character == '"') text += '"';
        text += character;
      }
      text += '"';
    }
    text += "\r\n";
  }
  return text;
}

std::string GuardFormula(const std::string& text) {
  if (text.empty()) return text;
  // Guarding a leading apostrophe too keeps the step reversible: 'a becomes ''a, and
  // UnguardFormula takes one off again.
  if (IsFormulaStart(text.front()) || text.front() == '\'') return "'" + text;
  return text;
}

std::string UnguardFormula(const std::string& text) {
  if (text.size() >= 2 && text.front() == '\'' && (IsFormulaStart(text[1]) || text[1] == '\'')) return text.substr(1);
  return text;
}

} // namespace zundrel
