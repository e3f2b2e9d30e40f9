// Parameters as rows of text, to and from a spreadsheet.
#include "ParameterExchange.h"

#include "NumberTexts.h"

#include "Parameters/QORParameterServices.h"

#include <algorithm>

namespace studio {

namespace {

/// The index of `name` in `header`, or -1.
int ColumnOf(const TextRow& header, const std::string& name) {
  auto found = std::find(header.begin(), header.end(), name);
  return found == header.end() ? -1 : static_cast<int>(found - header.begin());
}

std::optional<std::string> Cell(const TextRow& row, int column) {
  if (column < 0 || static_cast<std::size_t>(column) >= row.size()) return std::nullopt;
  return row[static_cast<std::size_t>(column)];
}

std::optional<std::string> Unguarded(std::optional<std::string> text) {
  if (text) *text = UnguardFormula(*text);
  return text;
}

/// A value cell: numbers are written as they are, texts guarded.
std::string ValueCell(const ParameterSummary& summary, const std::string& text) {
  return summary.numeric ? text : GuardFormula(text);
}

/// Removes the spaces around a text read from a spreadsheet's number cell.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

const TextRow& ClipboardHeader() {
  static const TextRow header{"id", "title", "value", "role", "limits", "tolerances"};
  return header;
}

const TextRow& ExportHeader() {
  static const TextRow header{"path",        "id",   "title",  "value",      "unit",      "role",
                              "description", "type", "limits", "tolerances", "precisions"};
  return header;
}

TextRow ClipboardRow(const ParameterSummary& summary) {
  // The value pasted back (or into another row) is the very number stored.
  const std::string value = summary.hasValue ? summary.exactValue : summary.value;
  return {GuardFormula(summary.id), GuardFormula(summary.title), ValueCell(summary, value), GuardFormula(summary.role),
          summary.limits,           summary.tolerances};
}

TextRow ExportRow(const ParameterSummary& summary) {
  // The value reads back as the very number stored; a list of values is shown, not read back.
  const std::string value = summary.hasValue ? summary.exactValue : summary.value;
  return {GuardFormula(summary.path),
          GuardFormula(summary.id),
          GuardFormula(summary.title),
          ValueCell(summary, value),
          summary.unit,
          GuardFormula(summary.role),
          GuardFormula(summary.description),
          summary.type,
          summary.limits,
          summary.tolerances,
          summary.precisions};
}

bool SameValue(const ParameterSummary& current, const std::string& text) {
  if (current.numeric) {
    double read = 0.0;
    // A number without a unit is in the display unit, as the panel reads what is typed.
    const std::string typed = Trimmed(text);
    if (!QORCkeValueServices::IsNumerical(QORUnicodeString(typed), read)) return false;
    if (ReadsBackAs(typed, current.number)) return true;
    if (current.unit.empty()) return false;
    return ReadsBackAs(typed + " " + current.unit, current.number);
  }
  if (current.hasValue) return text == current.exactValue;
  return text == current.value;
}

std::vector<PlannedEdit> PlanEdits(const ParameterSummary& current, const FieldTexts& wanted, int sourceRow) {
  std::vector<PlannedEdit> edits;
  auto plan = [&](InPlaceField field, const std::string& oldText, const std::string& newText, bool same) {
    if (same) return;
    PlannedEdit edit{sourceRow, current.path, field, oldText, newText, {}};
    if (!current.isParameter) edit.refused = "no parameter at this path";
    edits.push_back(std::move(edit));
  };
  if (wanted.value) {
    plan(InPlaceField::Value, current.value, Trimmed(*wanted.value),
         current.isParameter && SameValue(current, *wanted.value));
    if (!edits.empty() && edits.back().field == InPlaceField::Value && edits.back().refused.empty()) {
      // The panel's value editor types one value: lists and Booleans are edited in the panel.
      if (current.valueMode == 2 || current.authorizedCount >= 0 || current.boolean)
        edits.back().refused = "this value is edited in the panel";
    }
  }
  if (wanted.title) plan(InPlaceField::Title, current.title, *wanted.title, *wanted.title == current.title);
  if (wanted.description)
    plan(InPlaceField::Description, current.description, *wanted.description,
         *wanted.description == current.description);
  return edits;
}

ImportTable ReadImport(const std::string& text) {
  ImportTable table;
  ReadTable read = ReadDelimited(text, ',');
  if (!read.Ok()) {
    table.error = read.error;
    return table;
  }
  if (read.rows.empty()) {
    table.error = "the file is empty";
    return table;
  }
  const TextRow& header = read.rows.front();
  const int path = ColumnOf(header, "path");
  if (path < 0) {
    table.error = "line 1: no column named \"path\"";
    return table;
  }
  const int value = ColumnOf(header, "value");
  const int title = ColumnOf(header, "title");
  const int description = ColumnOf(header, "description");
  for (std::size_t index = 1; index < read.rows.size(); ++index) {
    const TextRow& row = read.rows[index];
    // A line with nothing on it is no parameter.
    if (row.size() == 1 && row.front().empty()) continue;
    ImportRow imported;
    imported.sourceRow = static_cast<int>(index) + 1;
    imported.path = UnguardFormula(Cell(row, path).value_or(std::string()));
    imported.fields.value = Unguarded(Cell(row, value));
    imported.fields.title = Unguarded(Cell(row, title));
    imported.fields.description = Unguarded(Cell(row, description));
    table.rows.push_back(std::move(imported));
  }
  return table;
}

PastedRows ReadPaste(const std::string& text, InPlaceField defaultField) {
  PastedRows pasted;
  ReadTable read = ReadDelimited(text, '\t');
  if (!read.Ok()) {
    // What is no tab-separated table is one text, as typed.
    read.rows = {TextRow{text}};
  }
  if (read.rows.empty()) return pasted;
  const TextRow& first = read.rows.front();
  const int value = ColumnOf(first, "value");
  const int title = ColumnOf(first, "title");
  const int description = ColumnOf(first, "description");
  const bool header = value >= 0 || title >= 0 || description >= 0;
  for (std::size_t index = header ? 1 : 0; index < read.rows.size(); ++index) {
    const TextRow& row = read.rows[index];
    FieldTexts fields;
    if (header) {
      fields.value = Unguarded(Cell(row, value));
      fields.title = Unguarded(Cell(row, title));
      fields.description = Unguarded(Cell(row, description));
    } else {
      std::optional<std::string> cell = Unguarded(Cell(row, 0));
      if (defaultField == InPlaceField::Value) fields.value = cell;
      if (defaultField == InPlaceField::Title) fields.title = cell;
      if (defaultField == InPlaceField::Description) fields.description = cell;
    }
    pasted.rows.push_back(std::move(fields));
  }
  return pasted;
}

} // namespace studio
