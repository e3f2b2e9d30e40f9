// Parameters as rows of text, to and from a spreadsheet: the tab-separated rows a copy puts on the
// clipboard, the CSV file of an export, and what a paste or an import would change, row by row.
// The changes themselves go through the module (PanelEdit); this unit only reads and compares.
#pragma once

#include "Exchange/DelimitedText.h"
#include "Exchange/ExchangeText.h"
#include "Exchange/InPlaceField.h"
#include "Exchange/ParameterSummary.h"

#include "Platform/ProductModel.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zundrel {

/// One column of an exported file (docs/parameter-exchange.md describes each).
struct ExportColumn {
  /// Its name in the header line, in lower case.
  const char* name;
  /// The text of a parameter's cell, guarded against a spreadsheet's formulas.
  std::string (*cell)(const ParameterSummary& summary);
  /// The field an import sets from it; none for a column that is written only to be read.
  std::optional<InPlaceField> readBack;
};
/// Every column of an exported file, in the order of the file: path, id, title, value (exact,
/// with unit), unit, role, description, type, limits, tolerances, precisions, formula. The one list the
/// export writes and the import reads.
const std::vector<ExportColumn>& ExportColumns();
/// The name of the column an import reads `field` from.
const char* ColumnOfField(InPlaceField field);
/// Indexes into ExportColumns.
using ColumnChoice = std::vector<std::size_t>;
/// Every column, in the order of the file.
const ColumnChoice& AllExportColumns();
/// The columns named (case and spaces around a name aside), in the order given; none with `error`
/// set when a name is no column's or is given twice.
std::optional<ColumnChoice> ChooseColumns(const std::vector<std::string>& names, ExchangeText& error);

/// The header of the rows a copy puts on the clipboard.
const TextRow& ClipboardHeader();
/// The header of an exported file of every column.
const TextRow& ExportHeader();
/// The header of an exported file of `columns`.
TextRow ExportHeader(const ColumnChoice& columns);

/// The clipboard row of a parameter: id, title, value with unit (exact, as exported), role,
/// limits, tolerances; texts guarded against a spreadsheet's formulas.
TextRow ClipboardRow(const ParameterSummary& summary);
/// The exported row of every column.
TextRow ExportRow(const ParameterSummary& summary);
/// The exported row of `columns`.
TextRow ExportRow(const ParameterSummary& summary, const ColumnChoice& columns);

/// The CSV file of an export of `parameters` (nodes of `product`, in the order given) in
/// `columns`: a byte order mark, which tells spreadsheets that the file is UTF-8, the header, then
/// one record per parameter.
std::string ExportFile(const qor::Product& product, const std::vector<QORBaseUnknown*>& parameters,
                       const ColumnChoice& columns);

/// How a person writes the numbers the studio reads: files always in C notation; cells and pastes
/// in the notation of the studio's language (French writes "80,5").
enum class NumberNotation { C, DecimalComma };
/// `text` with its decimal comma read as a point ("80,5 mm" gives "80.5 mm"): a text with one comma
/// followed by a digit and no point; any other text as it is.
std::string WithDecimalPoint(const std::string& text);

/// One field a paste or an import would set.
struct PlannedEdit {
  /// The row of the text it came from (from 1, the header included), for the user.
  int sourceRow = 0;
  std::string path;
  InPlaceField field = InPlaceField::Value;
  std::string oldText;
  /// The text typed into the panel's editor (or the line chosen in its list).
  std::string newText;
  /// Why it cannot be made (before the module is asked, or the module's words); empty when it can.
  ExchangeText refused;
};

/// What the fields of a parameter would become: the edits that change something, each checked
/// against what the parameter holds; unchanged fields give none. A value of several values (set
/// in the panel) is refused; a Boolean and a value among authorized ones are set as any other.
struct FieldTexts {
  std::optional<std::string> value;
  std::optional<std::string> title;
  std::optional<std::string> description;
  /// The formula as set, "" for none (an import's `formula` column).
  std::optional<std::string> formula;
  std::optional<std::string>& Of(InPlaceField field);
  bool operator==(const FieldTexts&) const = default;
};
std::vector<PlannedEdit> PlanEdits(const ParameterSummary& current, const FieldTexts& wanted, int sourceRow,
                                   NumberNotation notation = NumberNotation::C);

/// Whether `text` typed as the value leaves the stored value as it is: for a number, a text that
/// reads as the very number stored; for a Boolean, its literal in any case ("TRUE"); for a text,
/// the same text.
bool SameValue(const ParameterSummary& current, const std::string& text);

/// The line of the panel's list that sets the value `text`, for a value the panel sets by a list:
/// a Boolean (`lines` as its list shows them, `selected` the line of the value it holds), by its
/// literal true or false or a line's text, in any case; one of authorized values (`authorized`,
/// the numbers stored, for a numeric parameter) by a text that reads as one of those very numbers,
/// or a line's text. -1 when no line sets it.
int LineForValue(const ParameterSummary& current, const std::string& text, const std::vector<std::string>& lines,
                 int selected, const std::vector<double>& authorized);

/// An export file read back: for each row, the parameter's path and the fields it gives.
struct ImportRow {
  int sourceRow = 0;
  std::string path;
  FieldTexts fields;
};
struct ImportTable {
  std::vector<ImportRow> rows;
  /// Why the file cannot be imported ("line N: ..."); empty when it can. Refused: a text that is no
  /// CSV (or not UTF-8, or holds a NUL byte), no `path` column, a column that is not one of the
  /// export's, a column named twice, two rows of one path.
  ExchangeText error;
};
ImportTable ReadImport(const std::string& text);

/// What an import of `table` would change in `product`, field by field, in the file's order: rows
/// that name no parameter are refused; a row of a navigation instance that asks for another change
/// than the row of the parameter it stands for is refused naming both lines (one that asks for the
/// same is left to that row).
std::vector<PlannedEdit> PlanImport(const qor::Product& product, const ImportTable& table);

/// The rows of a paste: by the header's column names when the first row is a header the studio
/// knows (one of id, value, title, description), else the rows' first cells as `defaultField`.
struct PastedRow {
  /// From 1, the header included.
  int sourceRow = 0;
  /// The id the row was copied from, when the header has an `id` column.
  std::optional<std::string> id;
  FieldTexts fields;
};
struct PastedRows {
  std::vector<PastedRow> rows;
  /// True when every row carries an id (rows are then matched by id, not by place).
  bool byId = false;
  /// Why the text cannot be pasted (not UTF-8, a NUL byte); empty when it can.
  ExchangeText error;
};
PastedRows ReadPaste(const std::string& text, InPlaceField defaultField);

/// Which selected row each pasted row goes into, as pairs of indexes (selected row, pasted row).
/// Rows with ids go to the selected row of that id; rows without ids go row after row into a
/// selection of as many rows, and a single row into every selected row. Any mismatch refuses the
/// whole paste: `refused` says why, each reason a line.
struct PasteMatch {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  std::vector<ExchangeText> refused;
};
/// `selectedPaths`: the paths of the selected rows, in the table's order.
PasteMatch MatchPaste(const PastedRows& pasted, const std::vector<std::string>& selectedPaths);

} // namespace zundrel
