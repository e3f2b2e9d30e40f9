// Parameters as rows of text, to and from a spreadsheet: the tab-separated rows a copy puts on the
// clipboard, the CSV file of an export, and what a paste or an import would change, row by row.
// The changes themselves go through the module (InPlaceEditor); this unit only reads and compares.
#pragma once

#include "DelimitedText.h"
#include "InPlaceEditor.h"
#include "ParameterSummary.h"

#include "Platform/ProductModel.h"

#include <optional>
#include <string>
#include <vector>

namespace studio {

/// The header of the rows a copy puts on the clipboard.
const TextRow& ClipboardHeader();
/// The header of an exported file (docs/parameter-exchange.md describes each column).
const TextRow& ExportHeader();

/// The clipboard row of a parameter: id, title, value with unit (exact, as exported), role,
/// limits, tolerances; texts guarded against a spreadsheet's formulas.
TextRow ClipboardRow(const ParameterSummary& summary);
/// The exported row: path, id, title, value (exact, with unit), unit, role, description, type,
/// limits, tolerances, precisions.
TextRow ExportRow(const ParameterSummary& summary);

/// One field a paste or an import would set.
struct PlannedEdit {
  /// The row of the text it came from (from 1, the header included), for the user.
  int sourceRow = 0;
  std::string path;
  InPlaceField field = InPlaceField::Value;
  std::string oldText;
  /// The text typed into the panel's editor.
  std::string newText;
  /// Why it cannot be made, before the module is asked ("" when it can be tried).
  std::string refused;
};

/// What the fields of a parameter would become: the edits that change something, each checked
/// against what the parameter holds; unchanged fields give none.
struct FieldTexts {
  std::optional<std::string> value;
  std::optional<std::string> title;
  std::optional<std::string> description;
};
std::vector<PlannedEdit> PlanEdits(const ParameterSummary& current, const FieldTexts& wanted, int sourceRow);

/// Whether `text` typed as the value leaves the stored value as it is: for a number, a text that
/// reads as the very number stored; for a text, the same text.
bool SameValue(const ParameterSummary& current, const std::string& text);

/// An export file read back: for each row, the parameter's path and the fields it gives.
struct ImportRow {
  int sourceRow = 0;
  std::string path;
  FieldTexts fields;
};
struct ImportTable {
  std::vector<ImportRow> rows;
  /// Why the file cannot be imported ("line N: ..." or a missing column); empty when it can.
  std::string error;
};
ImportTable ReadImport(const std::string& text);

/// The fields of clipboard rows pasted: by the header's column names when the first row is a
/// header the studio knows, else the rows' first cells as `defaultField`.
struct PastedRows {
  std::vector<FieldTexts> rows;
};
PastedRows ReadPaste(const std::string& text, InPlaceField defaultField);

} // namespace studio
