// Parameters as rows of text, to and from a spreadsheet.
#include "Exchange/ParameterExchange.h"

#include "Exchange/NumberTexts.h"

#include "Parameters/QORParameterServices.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <unordered_map>

namespace zundrel {

namespace {

/// The index of `name` in `header`, or -1.
int ColumnOf(const TextRow& header, const std::string& name) {
  auto found = std::find(header.begin(), header.end(), name);
  return found == header.end() ? -1 : static_cast<int>(found - header.begin());
}

// No text means that the column is absent (-1) or the row ends before it, which is not the same as
// an empty cell: PlanEdits leaves a field without text alone, but takes an empty text as a wish to
// clear it.
std::optional<std::string> Cell(const TextRow& row, int column) {
  if (column < 0 || static_cast<std::size_t>(column) >= row.size()) return std::nullopt;
  return row[static_cast<std::size_t>(column)];
}

/// A value cell: the number of a numeric parameter without a unit is a spreadsheet's number and
/// stays one; every text is guarded ("-0.5 mm" included).
std::string ValueCell(const ParameterSummary& summary, const std::string& text) {
  return summary.numeric && IsPlainNumber(text) ? text : GuardFormula(text);
}

std::optional<std::string> Unguarded(std::optional<std::string> text) {
  if (text) *text = UnguardFormula(*text);
  return text;
}

/// Removes the spaces around a text read from a spreadsheet's number cell.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  // A text of spaces only would give no last character to count from, so it ends here as empty.
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsDigit(char character) {
  return character >= '0' && character <= '9';
}

/// A spreadsheet holds 15 significant digits of a number and writes no more: a number cell it
/// wrote back is the stored number when both agree to those digits.
bool AsSpreadsheetKeepsIt(const std::string& typed, double stored) {
  // Read and written apart from the C library's locale, which may want a decimal comma.
  const char* first = typed.data() + (typed.starts_with('+') ? 1 : 0);
  double read = 0.0;
  // from_chars accepts no leading plus, hence the one skipped above. It also stops at the first
  // character that is no number, so the caller first checks with IsPlainNumber that the text has
  // no unit behind it.
  if (std::from_chars(first, typed.data() + typed.size(), read).ec != std::errc()) return false;
  char mine[32];
  char theirs[32];
  // For example, a stored 0.30000000000000004 and a typed "0.3" both print as "0.3" and agree.
  // Both texts go through the same snprintf, so a locale's decimal comma would appear in both and
  // not disturb the comparison.
  std::snprintf(mine, sizeof mine, "%.15g", stored);
  std::snprintf(theirs, sizeof theirs, "%.15g", read);
  return std::string_view(mine) == std::string_view(theirs);
}

/// ASCII letters in lower case (column names and Boolean literals are ASCII).
std::string Lowered(std::string text) {
  for (char& character : text)
    if (character >= 'A' && character <= 'Z') character = static_cast<char>(character - 'A' + 'a');
  return text;
}

std::string Joined(const std::vector<std::string>& texts, const char* separator) {
  std::string joined;
  for (const std::string& text : texts)
    joined += (joined.empty() ? "" : separator) + text;
  return joined;
}

/// A column as a spreadsheet names it, with its number: "4 (D)".
std::string ColumnName(std::size_t index) {
  std::string letters;
  // The letters have no zero, so each step takes one off before dividing: index 26 starts with
  // rest 27, gives 'A', goes on with rest 1, gives 'A' again, and the name is "27 (AA)".
  for (std::size_t rest = index + 1; rest > 0; rest = (rest - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
  return std::to_string(index + 1) + " (" + letters + ")";
}

// The last part of a path, or the whole path when it has no slash. MatchPaste compares it with the
// ids of pasted rows.
std::string LeafOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

ExchangeText NoParameter() {
  return {QT_TRANSLATE_NOOP("zundrel::ExchangeText", "no parameter at this path"), {}};
}

/// The value as the file writes it: it reads back as the very number stored; a list of values is
/// shown, not read back.
std::string ExportedValue(const ParameterSummary& summary) {
  return ValueCell(summary, summary.hasValue ? summary.exactValue : summary.value);
}

} // namespace

// The one table behind the header, the rows and the import. Its order is the order of the full
// export, and a ColumnChoice holds indices into it. The last member names the field an import
// reads back from the column; columns without one are accepted in a file, but their cells are not
// used.
const std::vector<ExportColumn>& ExportColumns() {
  // Every text is guarded, whichever column it is in: a type, a unit or a tolerance may begin as a
  // formula does too ("-0.5 / 0.5 mm").
  static const std::vector<ExportColumn> columns{
      {"path", [](const ParameterSummary& s) { return GuardFormula(s.path); }, std::nullopt},
      {"id", [](const ParameterSummary& s) { return GuardFormula(s.id); }, std::nullopt},
      {"title", [](const ParameterSummary& s) { return GuardFormula(s.title); }, InPlaceField::Title},
      {"value", ExportedValue, InPlaceField::Value},
      {"unit", [](const ParameterSummary& s) { return GuardFormula(s.unit); }, std::nullopt},
      {"role", [](const ParameterSummary& s) { return GuardFormula(s.role); }, std::nullopt},
      {"description", [](const ParameterSummary& s) { return GuardFormula(s.description); }, InPlaceField::Description},
      {"type", [](const ParameterSummary& s) { return GuardFormula(s.type); }, std::nullopt},
      {"limits", [](const ParameterSummary& s) { return GuardFormula(s.limits); }, std::nullopt},
      {"tolerances", [](const ParameterSummary& s) { return GuardFormula(s.tolerances); }, std::nullopt},
      {"precisions", [](const ParameterSummary& s) { return GuardFormula(s.precisions); }, std::nullopt},
      {"formula", [](const ParameterSummary& s) { return GuardFormula(s.formula); }, InPlaceField::Formula},
  };
  return columns;
}

const ColumnChoice& AllExportColumns() {
  static const ColumnChoice all = [] {
    ColumnChoice columns(ExportColumns().size());
    for (std::size_t index = 0; index < columns.size(); ++index)
      columns[index] = index;
    return columns;
  }();
  return all;
}

// The choice keeps the order in which the names are given, and case and outer spaces do not
// matter. The first unknown or repeated name sets the error and gives no choice at all. An empty
// list of names gives an empty choice, not all columns.
std::optional<ColumnChoice> ChooseColumns(const std::vector<std::string>& names, ExchangeText& error) {
  ColumnChoice chosen;
  for (const std::string& given : names) {
    const std::string name = Lowered(Trimmed(given));
    const std::vector<ExportColumn>& columns = ExportColumns();
    auto found = std::find_if(columns.begin(), columns.end(),
                              [&name](const ExportColumn& column) { return name == column.name; });
    if (found == columns.end()) {
      error = {QT_TRANSLATE_NOOP("zundrel::ExchangeText", "'%1' is not one of the columns: %2"),
               {given, Joined(ExportHeader(), ", ")}};
      return std::nullopt;
    }
    const std::size_t index = static_cast<std::size_t>(found - columns.begin());
    if (std::find(chosen.begin(), chosen.end(), index) != chosen.end()) {
      error = {QT_TRANSLATE_NOOP("zundrel::ExchangeText", "the column '%1' is named twice"), {found->name}};
      return std::nullopt;
    }
    chosen.push_back(index);
  }
  return chosen;
}

// The reverse of the table's last member, so that messages name a field by the column the user
// sees in the file.
const char* ColumnOfField(InPlaceField field) {
  for (const ExportColumn& column : ExportColumns())
    if (column.readBack == field) return column.name;
  return "";
}

// ClipboardRow writes its cells in this same order, and ReadPaste finds the id, title and value by
// these names, so a change here must be made in all three places.
const TextRow& ClipboardHeader() {
  static const TextRow header{"id", "title", "value", "role", "limits", "tolerances"};
  return header;
}

const TextRow& ExportHeader() {
  static const TextRow header = ExportHeader(AllExportColumns());
  return header;
}

// Each index must be below the size of ExportColumns(), as those from ChooseColumns and
// AllExportColumns are. ExportRow has the same rule, and given the same choice its cells line up
// with this header.
TextRow ExportHeader(const ColumnChoice& columns) {
  TextRow header;
  header.reserve(columns.size());
  for (std::size_t column : columns)
    header.emplace_back(ExportColumns()[column].name);
  return header;
}

TextRow ClipboardRow(const ParameterSummary& summary) {
  // The value pasted back (or into another row) is the very number stored.
  const std::string value = summary.hasValue ? summary.exactValue : summary.value;
  return {GuardFormula(summary.id),   GuardFormula(summary.title),  ValueCell(summary, value),
          GuardFormula(summary.role), GuardFormula(summary.limits), GuardFormula(summary.tolerances)};
}

TextRow ExportRow(const ParameterSummary& summary) {
  return ExportRow(summary, AllExportColumns());
}

TextRow ExportRow(const ParameterSummary& summary, const ColumnChoice& columns) {
  TextRow row;
  row.reserve(columns.size());
  for (std::size_t column : columns)
    row.push_back(ExportColumns()[column].cell(summary));
  return row;
}

std::string ExportFile(const qor::Product& product, const std::vector<QORBaseUnknown*>& parameters,
                       const ColumnChoice& columns) {
  std::vector<TextRow> rows{ExportHeader(columns)};
  rows.reserve(parameters.size() + 1);
  for (QORBaseUnknown* node : parameters)
    rows.push_back(ExportRow(SummarizeNode(product, node), columns));
  // The text begins with the UTF-8 byte order mark, by which spreadsheet programs recognise the
  // encoding; without it letters outside ASCII may be shown wrongly.
  return "\xEF\xBB\xBF" + WriteDelimited(rows, ',');
}

// Gives a reference, so ReadImport can fill whichever field a column belongs to by assigning
// through it. Value leaves the switch and is returned at the end, which also gives every path
// through the function a result.
std::optional<std::string>& FieldTexts::Of(InPlaceField field) {
  switch (field) {
  case InPlaceField::Title:
    return title;
  case InPlaceField::Description:
    return description;
  case InPlaceField::Formula:
    return formula;
  case InPlaceField::Value:
    break;
  }
  return value;
}

// Changes a comma only where it can be read as a decimal sign: a single one, with no point in the
// text and a digit right after it. "1,5 mm" becomes "1.5 mm", while "1,234.5", "1,2,3" and "1, 2"
// stay as they are. A lone "1,234" becomes 1.234, so call it only for text known to use the
// decimal comma.
std::string WithDecimalPoint(const std::string& text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) return text;
  if (text.find('.') != std::string::npos) return text;
  if (comma + 1 >= text.size() || !IsDigit(text[comma + 1])) return text;
  std::string read = text;
  read[comma] = '.';
  return read;
}

bool SameValue(const ParameterSummary& current, const std::string& text) {
  if (current.numeric) {
    double read = 0.0;
    // A number without a unit is in the display unit, as the panel reads what is typed.
    const std::string typed = Trimmed(text);
    // A text that is no number counts as a change, so PlanEdits plans it and the edit can be
    // refused with a reason instead of vanishing.
    if (!QORCkeValueServices::IsNumerical(QORUnicodeString(typed), read)) return false;
    if (ReadsBackAs(typed, current.number)) return true;
    if (IsPlainNumber(typed) && AsSpreadsheetKeepsIt(typed, current.number)) return true;
    if (current.unit.empty()) return false;
    // The typed number gets the display unit and is read again: with the unit "mm", "12" is
    // compared as "12 mm".
    return ReadsBackAs(typed + " " + current.unit, current.number);
  }
  // Spreadsheets write a Boolean's literal in capitals.
  if (current.boolean && current.hasValue) return Lowered(Trimmed(text)) == Lowered(current.exactValue);
  if (current.hasValue) return text == current.exactValue;
  return text == current.value;
}

// Finds the line to choose in a panel's list for a typed text, or -1 when none fits. What the list
// itself shows for a Boolean is tried before the C literals, and authorized numbers are tried
// before plain text. The first matching line wins.
int LineForValue(const ParameterSummary& current, const std::string& text, const std::vector<std::string>& lines,
                 int selected, const std::vector<double>& authorized) {
  const std::string typed = Trimmed(text);
  const std::string lowered = Lowered(typed);
  if (current.boolean) {
    for (std::size_t line = 0; line < lines.size(); ++line)
      if (Lowered(lines[line]) == lowered) return static_cast<int>(line);
    // The C literals can only be mapped onto a list of exactly two lines; with more or fewer there
    // is no telling which line is the other one.
    if ((lowered != "true" && lowered != "false") || lines.size() != 2) return -1;
    // The literals of C notation, whatever the language shows: the line held is the value held.
    if (current.hasValue && selected >= 0 && selected < 2)
      return lowered == Lowered(current.exactValue) ? selected : 1 - selected;
    // With no held value or no selection to go by, the first line is taken as true and the second
    // as false.
    return lowered == "true" ? 0 : 1;
  }
  // The position of a number in the authorized values is returned as a line of the list, which
  // only holds when both have the same length.
  if (current.numeric && authorized.size() == lines.size()) {
    double read = 0.0;
    // A number without a unit is in the display unit first, as the panel reads what is typed.
    const std::vector<std::string> readings = current.unit.empty()
                                                  ? std::vector<std::string>{typed}
                                                  : std::vector<std::string>{typed + " " + current.unit, typed};
    if (QORCkeValueServices::IsNumerical(QORUnicodeString(typed), read)) {
      // The reading is the outer loop, so a match in the display unit on any line wins over a
      // match of the bare number on an earlier line. For "5" and the unit "mm", all lines are
      // tried with "5 mm" before "5".
      for (const std::string& reading : readings)
        for (std::size_t line = 0; line < authorized.size(); ++line)
          if (ReadsBackAs(reading, authorized[line])) return static_cast<int>(line);
    }
  }
  // The last resort is the line's exact text, capitals included. Numbers that match no authorized
  // value come here too.
  for (std::size_t line = 0; line < lines.size(); ++line)
    if (lines[line] == typed) return static_cast<int>(line);
  return -1;
}

// Compares the wanted texts with what the parameter holds and plans an edit for each difference. A
// field without a text plans nothing. The order of the edits matters, because TryEdits and
// ApplyEdits carry them out one after the other.
std::vector<PlannedEdit> PlanEdits(const ParameterSummary& current, const FieldTexts& wanted, int sourceRow,
                                   NumberNotation notation) {
  std::vector<PlannedEdit> edits;
  auto plan = [&](InPlaceField field, const std::string& oldText, const std::string& newText, bool same) {
    if (same) return;
    PlannedEdit edit{sourceRow, current.path, field, oldText, newText, {}};
    // An edit for a path that leads to no parameter is still planned, already refused, so the user
    // sees which row failed and why.
    if (!current.isParameter) edit.refused = NoParameter();
    edits.push_back(std::move(edit));
  };
  // The formula first: a value its new formula gives, or one of its own once the formula is taken
  // away, is then no value written over a formula's.
  const std::optional<std::string> formula = wanted.formula ? std::optional(Trimmed(*wanted.formula)) : std::nullopt;
  if (formula) plan(InPlaceField::Formula, current.formula, *formula, *formula == current.formula);
  if (wanted.value) {
    std::string typed = Trimmed(*wanted.value);
    // Only numbers have their comma replaced; in a text parameter a comma is part of the text and
    // must stay.
    const bool number = current.numeric || !current.unit.empty();
    if (number && notation == NumberNotation::DecimalComma) typed = WithDecimalPoint(typed);
    // A new formula gives the value: the row's value (an export's, computed by the formula it
    // replaces) is left to it. A value typed beside a kept formula goes to the module, which
    // refuses it as driven.
    const bool newFormula = formula && !formula->empty() && *formula != current.formula;
    // Without a parameter there is nothing the value could equal, so a value in the row is always
    // planned and refused.
    plan(InPlaceField::Value, current.value, typed, current.isParameter && (SameValue(current, typed) || newFormula));
    // The panel's editors set one value: a list of several values is edited in the panel.
    if (!edits.empty() && edits.back().field == InPlaceField::Value && edits.back().refused.IsEmpty() &&
        current.valueMode == 2)
      edits.back().refused = {
          QT_TRANSLATE_NOOP("zundrel::ExchangeText", "a list of several values is edited in the panel"), {}};
  }
  // Titles and descriptions are compared untrimmed, so a difference in spaces alone is a change.
  if (wanted.title) plan(InPlaceField::Title, current.title, *wanted.title, *wanted.title == current.title);
  if (wanted.description)
    plan(InPlaceField::Description, current.description, *wanted.description,
         *wanted.description == current.description);
  return edits;
}

// Reads the whole file before anything is planned: first the header is checked, then each line
// becomes a row of wanted texts. The first fault ends the reading with an error and no rows, so a
// file is never taken in part.
ImportTable ReadImport(const std::string& text) {
  ImportTable table;
  ReadTable read = ReadDelimited(text, ',');
  if (!read.Ok()) {
    table.error = read.error;
    return table;
  }
  if (read.rows.empty()) {
    table.error = {QT_TRANSLATE_NOOP("zundrel::ExchangeText", "the file is empty"), {}};
    return table;
  }
  const TextRow& header = read.rows.front();
  std::unordered_map<std::string, std::size_t> columns;
  for (std::size_t index = 0; index < header.size(); ++index) {
    // The guard comes off first, since it stands before the name, and only then can the spaces and
    // capitals be evened out.
    const std::string name = Lowered(Trimmed(UnguardFormula(header[index])));
    // A spreadsheet leaves empty columns after the last one it wrote.
    if (name.empty() && index + 1 == header.size() && index > 0) continue;
    // An unknown name is an error and not skipped, because a misspelt "value" would otherwise drop
    // a whole column of changes without a word.
    if (std::find(ExportHeader().begin(), ExportHeader().end(), name) == ExportHeader().end()) {
      table.error = {QT_TRANSLATE_NOOP("zundrel::ExchangeText", "line 1: column %1 '%2' is not one of: %3"),
                     {ColumnName(index), header[index], Joined(ExportHeader(), ", ")}};
      return table;
    }
    auto [known, added] = columns.emplace(name, index);
    // emplace keeps the first entry, so known still holds the earlier column and the message can
    // name both.
    if (!added) {
      table.error = {
          QT_TRANSLATE_NOOP("zundrel::ExchangeText", "line 1: columns %1 and %2 are both '%3': keep one of them"),
          {ColumnName(known->second), ColumnName(index), name}};
      return table;
    }
  }
  // An absent column gives -1, which Cell turns into no text; that is how a file with only some of
  // the columns leaves the other fields untouched.
  auto column = [&columns](const char* name) {
    auto found = columns.find(name);
    return found == columns.end() ? -1 : static_cast<int>(found->second);
  };
  const int path = column("path");
  if (path < 0) {
    table.error = {QT_TRANSLATE_NOOP("zundrel::ExchangeText", "line 1: no column named \"path\""), {}};
    return table;
  }
  // The fields read back, each from the column of the export that writes it.
  std::vector<std::pair<InPlaceField, int>> fields;
  // Built from the table of columns, so a column newly marked as read back is imported without a
  // change here.
  for (const ExportColumn& exported : ExportColumns())
    if (exported.readBack) fields.emplace_back(*exported.readBack, column(exported.name));
  std::unordered_map<std::string, int> lineOfPath;
  for (std::size_t index = 1; index < read.rows.size(); ++index) {
    const TextRow& row = read.rows[index];
    // A line with nothing on it is no parameter.
    if (std::all_of(row.begin(), row.end(), [](const std::string& cell) { return cell.empty(); })) continue;
    ImportRow imported;
    imported.sourceRow = static_cast<int>(index) + 1;
    imported.path = UnguardFormula(Cell(row, path).value_or(std::string()));
    // Two lines for one parameter could ask for different values, and the later would win by its
    // place alone, so the file is turned down.
    auto [first, added] = lineOfPath.emplace(imported.path, imported.sourceRow);
    if (!added) {
      // Rows already read are dropped, so that a table with an error holds nothing to apply.
      table.rows.clear();
      table.error = {QT_TRANSLATE_NOOP("zundrel::ExchangeText", "lines %1 and %2 both name %3: keep one of them"),
                     {std::to_string(first->second), std::to_string(imported.sourceRow), imported.path}};
      return table;
    }
    // Inside this loop index is the column of the field and hides the row index of the outer loop.
    for (const auto& [field, index] : fields)
      imported.fields.Of(field) = Unguarded(Cell(row, index));
    table.rows.push_back(std::move(imported));
  }
  return table;
}

// Works in three passes: plan each row by itself, settle navigation instances against the rows of
// their parameters, then join the edits in the order of the file. The second pass needs all rows
// planned, since an instance may stand before its parameter.
std::vector<PlannedEdit> PlanImport(const qor::Product& product, const ImportTable& table) {
  struct Planned {
    // Points into the caller's table, which must stay unchanged while this function runs.
    const ImportRow* row;
    ParameterSummary summary;
    std::vector<PlannedEdit> edits;
  };
  std::vector<Planned> planned;
  std::unordered_map<std::string, std::size_t> rowOfPath;
  for (const ImportRow& row : table.rows) {
    ParameterSummary summary = SummarizeNode(product, product.Find(row.path));
    // The summary takes the path from the file, so that refused edits still name the row's
    // parameter.
    if (!summary.isParameter) summary.path = row.path;
    std::vector<PlannedEdit> edits = PlanEdits(summary, row.fields, row.sourceRow);
    // A row may ask for nothing, as in a file with only "path" and "unit". For an unknown path a
    // refused edit with empty texts is added, or the bad path would go unreported.
    if (!summary.isParameter && edits.empty())
      edits.push_back(PlannedEdit{row.sourceRow, row.path, InPlaceField::Value, {}, {}, NoParameter()});
    // An index and not a pointer, because planned may move its elements as it grows.
    rowOfPath.emplace(row.path, planned.size());
    planned.push_back(Planned{&row, std::move(summary), std::move(edits)});
  }
  // A navigation instance shows its parameter: its row and the parameter's row must not ask for
  // different changes, and the same change is made once, by the parameter's row.
  for (Planned& instance : planned) {
    if (instance.summary.reference.empty() || instance.edits.empty()) continue;
    auto target = rowOfPath.find(instance.summary.reference);
    // Without a row for the parameter itself nothing can conflict, and the instance's edits stay
    // as planned.
    if (target == rowOfPath.end()) continue;
    const Planned& parameter = planned[target->second];
    const int parameterLine = parameter.row->sourceRow;
    std::vector<PlannedEdit> kept;
    for (PlannedEdit& edit : instance.edits) {
      // The new texts are compared as written, so "10" and "10.0" count as different. A
      // parameter's row that plans no edit for the field conflicts too: if it keeps 10 while the
      // instance's row asks for 12, the instance's edit is refused.
      auto same = std::find_if(parameter.edits.begin(), parameter.edits.end(), [&edit](const PlannedEdit& other) {
        return other.field == edit.field && other.newText == edit.newText;
      });
      if (same != parameter.edits.end()) continue;
      edit.refused = {QT_TRANSLATE_NOOP("zundrel::ExchangeText",
                                        "a navigation instance of %1, whose line %2 asks for another %3: keep "
                                        "one of the two lines"),
                      {instance.summary.reference, std::to_string(parameterLine), ColumnOfField(edit.field)}};
      kept.push_back(std::move(edit));
    }
    instance.edits = std::move(kept);
  }
  std::vector<PlannedEdit> edits;
  for (Planned& row : planned)
    for (PlannedEdit& edit : row.edits)
      edits.push_back(std::move(edit));
  return edits;
}

// Reads clipboard text as rows, with or without a header. The default field matters only without a
// header: it says which field the first cell of each row is meant for.
PastedRows ReadPaste(const std::string& text, InPlaceField defaultField) {
  PastedRows pasted;
  ReadTable read = ReadDelimited(text, '\t');
  if (!read.Ok()) {
    // The text may fail as a table just because of how it uses quotes or tabs; the error is passed
    // on only when MalformedText objects to the text itself.
    if (!MalformedText(text).IsEmpty()) {
      pasted.error = read.error;
      return pasted;
    }
    // What is no tab-separated table is one text, as typed.
    read.rows = {TextRow{text}};
  }
  if (read.rows.empty()) return pasted;
  const TextRow& first = read.rows.front();
  const int id = ColumnOf(first, "id");
  const int value = ColumnOf(first, "value");
  const int title = ColumnOf(first, "title");
  const int description = ColumnOf(first, "description");
  // One known name in the first row makes it a header. ColumnOf compares exactly, so "Value" with
  // a capital is not recognised and the row is taken as data.
  const bool header = id >= 0 || value >= 0 || title >= 0 || description >= 0;
  pasted.byId = header && id >= 0;
  for (std::size_t index = header ? 1 : 0; index < read.rows.size(); ++index) {
    const TextRow& row = read.rows[index];
    PastedRow line;
    line.sourceRow = static_cast<int>(index) + 1;
    if (header) {
      if (id >= 0) line.id = Unguarded(Cell(row, id));
      line.fields.value = Unguarded(Cell(row, value));
      line.fields.title = Unguarded(Cell(row, title));
      line.fields.description = Unguarded(Cell(row, description));
    } else {
      // Only the first cell counts without a header; further cells in the row are ignored.
      std::optional<std::string> cell = Unguarded(Cell(row, 0));
      // A default of Formula matches none of these three lines and leaves the row without a wanted
      // text.
      if (defaultField == InPlaceField::Value) line.fields.value = cell;
      if (defaultField == InPlaceField::Title) line.fields.title = cell;
      if (defaultField == InPlaceField::Description) line.fields.description = cell;
    }
    // One row without an id turns off matching by id for the whole paste, because MatchPaste
    // handles all rows in one way and would then go by position.
    if (!line.id || line.id->empty()) pasted.byId = false;
    pasted.rows.push_back(std::move(line));
  }
  return pasted;
}

// Pairs each place in the selection with the pasted row meant for it, selection first. Rows are
// matched by id when all of them carry one, otherwise by position.
PasteMatch MatchPaste(const PastedRows& pasted, const std::vector<std::string>& selectedPaths) {
  PasteMatch match;
  const std::size_t selected = selectedPaths.size();
  if (!pasted.byId) {
    // A single row goes to every selected place: with three selected the pairs are (0,0), (1,0)
    // and (2,0).
    if (pasted.rows.size() == 1) {
      for (std::size_t row = 0; row < selected; ++row)
        match.pairs.emplace_back(row, 0);
      return match;
    }
    if (pasted.rows.size() != selected) {
      match.refused.push_back(
          {QT_TRANSLATE_NOOP("zundrel::ExchangeText", "%1 rows pasted into %2 selected rows: select as many rows as "
                                                      "were copied (or paste one row into all), or paste rows that "
                                                      "carry their ids, as Copy writes them"),
           {std::to_string(pasted.rows.size()), std::to_string(selected)}});
      return match;
    }
    for (std::size_t row = 0; row < selected; ++row)
      match.pairs.emplace_back(row, row);
    return match;
  }
  // Each id keeps a list, because paths such as "A/x" and "B/x" end in the same id and the paste
  // could mean either.
  std::unordered_map<std::string, std::vector<std::size_t>> selectedOfId;
  for (std::size_t row = 0; row < selected; ++row)
    selectedOfId[LeafOf(selectedPaths[row])].push_back(row);
  std::unordered_map<std::string, int> lineOfId;
  for (std::size_t index = 0; index < pasted.rows.size(); ++index) {
    const PastedRow& row = pasted.rows[index];
    // There is an id to read here because ReadPaste leaves byId set only when every row has one
    // that is not empty.
    const std::string& id = *row.id;
    auto [first, added] = lineOfId.emplace(id, row.sourceRow);
    if (!added) {
      match.refused.push_back({QT_TRANSLATE_NOOP("zundrel::ExchangeText", "row %1: row %2 has the id %3 too"),
                               {std::to_string(row.sourceRow), std::to_string(first->second), id}});
      // Goes on to the next row instead of stopping, so one attempt reports all the rows that do
      // not fit.
      continue;
    }
    auto found = selectedOfId.find(id);
    if (found == selectedOfId.end()) {
      match.refused.push_back({QT_TRANSLATE_NOOP("zundrel::ExchangeText", "row %1: no selected row has the id %2"),
                               {std::to_string(row.sourceRow), id}});
      continue;
    }
    if (found->second.size() > 1) {
      std::vector<std::string> paths;
      for (std::size_t place : found->second)
        paths.push_back(selectedPaths[place]);
      match.refused.push_back(
          {QT_TRANSLATE_NOOP("zundrel::ExchangeText", "row %1: the id %2 names several selected rows (%3)"),
           {std::to_string(row.sourceRow), id, Joined(paths, ", ")}});
      continue;
    }
    match.pairs.emplace_back(found->second.front(), index);
  }
  // All or nothing: if two rows of three find their place and the third is refused, no pair is
  // left and nothing is pasted.
  if (!match.refused.empty()) match.pairs.clear();
  return match;
}

} // namespace zundrel
