// Tables as delimited text (RFC 4180): comma-separated files and the tab-separated text that
// spreadsheets put on the clipboard. Plain C++, so that the reader can be fuzzed on its own.
#pragma once

#include "Exchange/ExchangeText.h"

#include <string>
#include <string_view>
#include <vector>

namespace zundrel {

using TextRow = std::vector<std::string>;

/// What a reader made of a text: its rows, or why it cannot be read.
struct ReadTable {
  std::vector<TextRow> rows;
  /// "line N: what is wrong" when the text is not delimited text; empty when it was read.
  ExchangeText error;
  bool Ok() const { return error.IsEmpty(); }
};

/// Reads `text` as RFC 4180 records separated by `delimiter`: a field in double quotes may hold
/// the delimiter, line breaks and doubled quotes; records end with CRLF, LF or CR alone (a last
/// one without it too); a UTF-8 byte order mark at the start is skipped; a blank last line adds no
/// record. A quote inside an unquoted field is kept as it is (spreadsheets write such fields).
/// Errors: a text that is not UTF-8 or holds a NUL byte (MalformedText), text after a closing quote
/// other than the delimiter or a line end, and a quote left open.
ReadTable ReadDelimited(std::string_view text, char delimiter);

/// Why `text` cannot be read as text, "line L, column C: ..." (columns count characters from 1,
/// lines end as ReadDelimited ends them): a byte that is not UTF-8, or a NUL byte. "" when it is
/// UTF-8 without NUL.
ExchangeText MalformedText(std::string_view text);

/// Writes `rows` so that ReadDelimited reads them back: a field that holds the delimiter, a quote,
/// a line break, spaces at its ends or a leading byte order mark is quoted; records end with CRLF,
/// as RFC 4180 writes them.
std::string WriteDelimited(const std::vector<TextRow>& rows, char delimiter);

/// A text made safe for a spreadsheet, which would run a cell that begins with =, +, -, @, a tab
/// or a carriage return as a formula: such a text, and one that begins with the quote itself, gets
/// a leading apostrophe, which spreadsheets show as the plain text. The caller leaves a number
/// unguarded (IsPlainNumber), which a spreadsheet reads as the number it is; a text that only looks
/// like one ("-5" as a String's value) is guarded, so that it stays a text.
std::string GuardFormula(const std::string& text);
/// True for a number as a spreadsheet reads one in C notation: a sign, digits with at most one
/// point, and an exponent ("-0.5", "+1e-3"); no spaces, no unit.
bool IsPlainNumber(const std::string& text);
/// The text GuardFormula was given: one leading apostrophe before a guarded character taken off.
std::string UnguardFormula(const std::string& text);

} // namespace zundrel
