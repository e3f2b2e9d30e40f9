// Tables as delimited text (RFC 4180): comma-separated files and the tab-separated text that
// spreadsheets put on the clipboard. Plain C++, so that the reader can be fuzzed on its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace studio {

using TextRow = std::vector<std::string>;

/// What a reader made of a text: its rows, or why it cannot be read.
struct ReadTable {
  std::vector<TextRow> rows;
  /// "line N: what is wrong" when the text is not delimited text; empty when it was read.
  std::string error;
  bool Ok() const { return error.empty(); }
};

/// Reads `text` as RFC 4180 records separated by `delimiter`: a field in double quotes may hold
/// the delimiter, line breaks and doubled quotes; records end with CRLF or LF (a last one without
/// it too); a UTF-8 byte order mark at the start is skipped; a blank last line adds no record.
/// A quote inside an unquoted field is kept as it is (spreadsheets write such fields); text after
/// a closing quote other than the delimiter or a line end, and a quote left open, are errors.
ReadTable ReadDelimited(std::string_view text, char delimiter);

/// Writes `rows` so that ReadDelimited reads them back: a field that holds the delimiter, a quote,
/// a line break, spaces at its ends or a leading byte order mark is quoted; records end with CRLF,
/// as RFC 4180 writes them.
std::string WriteDelimited(const std::vector<TextRow>& rows, char delimiter);

/// A text made safe for a spreadsheet, which would run a cell that begins with =, +, -, @, a tab
/// or a carriage return as a formula: such a text, and one that begins with the quote itself, gets
/// a leading apostrophe, which spreadsheets show as the plain text. Numbers are never guarded (they
/// are written as numbers, and read back exactly).
std::string GuardFormula(const std::string& text);
/// The text GuardFormula was given: one leading apostrophe before a guarded character taken off.
std::string UnguardFormula(const std::string& text);

} // namespace studio
