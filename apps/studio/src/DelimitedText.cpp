// Tables as delimited text (RFC 4180).
#include "DelimitedText.h"

namespace studio {

namespace {

// Turns delimited text into rows of strings and back, and guards texts that a spreadsheet would
// run as formulas. ReadDelimited scans once from front to back and stops at the first error;
// WriteDelimited asks NeedsQuotes about each field, so the two must agree on what has to be
// quoted. GuardFormula and UnguardFormula are a separate pair over one cell's text: neither the
// reader nor the writer calls them.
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

} // namespace

ReadTable ReadDelimited(std::string_view text, char delimiter) {
  ReadTable table;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::size_t at = 0;
  int line = 1;
  TextRow row;
  std::string field;
  // Tells an opening quote from one inside a field, and keeps a last field that is quoted but
  // empty: a text of just "" gives one row with one empty field.
  bool fieldStarted = false;
  auto endField = [&] {
    row.push_back(std::move(field));
    // A moved-from string holds an unspecified value, so it is cleared before the next field.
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
        if (inside == '\n') ++line;
        field += inside;
      }
      if (!closed) {
        table.rows.clear();
        table.error = "line " + std::to_string(opened) + ": a quoted field is never closed";
        return table;
      }
      fieldStarted = true;
      const bool atEnd = at == text.size();
      // The end of the text counts as a line end here, which also keeps text[at] within range.
      const char after = atEnd ? '\n' : text[at];
      const bool crlf = after == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
      // A lone carriage return ends a record only as the text's last character; elsewhere it is an
      // error here, but plain content in an unquoted field.
      if (after != delimiter && after != '\n' && !crlf && !(after == '\r' && at + 1 == text.size())) {
        table.rows.clear();
        table.error = "line " + std::to_string(line) + ": text after a closing quote";
        return table;
      }
      continue;
    }
    if (next == delimiter) {
      endField();
      ++at;
      continue;
    }
    if (next == '\n' || (next == '\r' && (at + 1 == text.size() || text[at + 1] == '\n'))) {
      endRecord();
      // CRLF is one line end of two characters; LF, or a carriage return that ends the text, takes
      // one.
      at += next == '\r' && at + 1 < text.size() ? 2 : 1;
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
  if (IsFormulaStart(text.front()) || text.front() == '\'') return "'" + text;
  return text;
}

// An apostrophe goes only when a guarded character follows: '=1 becomes =1 and ''a becomes 'a,
// while 'a is left as it is.
std::string UnguardFormula(const std::string& text) {
  if (text.size() >= 2 && text.front() == '\'' && (IsFormulaStart(text[1]) || text[1] == '\'')) return text.substr(1);
  return text;
}

} // namespace studio
