// What the parameter table offers besides the module's commands.
#include "ParameterTableActions.h"

#include "ParameterCellDelegate.h"
#include "ParameterFilterModel.h"
#include "QtUiView.h"
#include "StudioController.h"

#include "Exchange/ParameterGroups.h"

#include "Platform/AtomicSave.h"
#include "Platform/Formulas.h"
#include "Platform/ProductTree.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

#include <algorithm>

namespace studio {

namespace {

using zundrel::ClipboardHeader;
using zundrel::ClipboardRow;
using zundrel::ExchangeText;
using zundrel::ImportTable;
using zundrel::NumberNotation;
using zundrel::ParameterGroups;
using zundrel::ParameterSummary;
using zundrel::PastedRow;
using zundrel::PastedRows;
using zundrel::PasteMatch;
using zundrel::PlannedEdit;
using zundrel::TextRow;

QString ToQt(const std::string& text) {
  return QString::fromStdString(text);
}

QString CsvFilter() {
  return ParameterTableActions::tr("CSV files (*.csv);;All files (*)");
}

/// The studio's language writes numbers with a decimal comma (French).
NumberNotation NotationOf(const StudioController& controller) {
  // Only the start of the locale name counts, so "fr" and "fr_CA" both give the decimal comma;
  // every other locale, an empty one included, gives the C notation.
  return controller.GetLocale().starts_with("fr") ? NumberNotation::DecimalComma : NumberNotation::C;
}

// Any column other than the three named here counts as the value. CommitCell and
// PasteOnSelectedRows both rely on this: a paste with the current cell in the id column is read as
// values.
InPlaceField FieldOfColumn(int column) {
  if (column == ParameterTableModel::TitleColumn) return InPlaceField::Title;
  if (column == ParameterTableModel::DescriptionColumn) return InPlaceField::Description;
  if (column == ParameterTableModel::FormulaColumn) return InPlaceField::Formula;
  return InPlaceField::Value;
}

} // namespace

// The editor is built from _parts, not from the parameter, which has been moved from by then.
// Members are initialized in declaration order, so _parts has to stay declared ahead of _editor.
// The actions are made without texts; Retranslate fills them in at the end, once the columns menu
// exists too.
ParameterTableActions::ParameterTableActions(Parts parts, QObject* parent)
    : QObject(parent), _parts(std::move(parts)), _editor(_parts.controller, _parts.view) {
  auto make = [this](const char* name) {
    auto* action = new QAction(this);
    action->setObjectName(name);
    return action;
  };
  _copy = make("actionCopyRows");
  _copy->setShortcut(QKeySequence::Copy);
  _copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(_copy, &QAction::triggered, this, &ParameterTableActions::CopySelectedRows);
  _paste = make("actionPasteRows");
  _paste->setShortcut(QKeySequence::Paste);
  _paste->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(_paste, &QAction::triggered, this, &ParameterTableActions::PasteOnSelectedRows);
  // Copy and paste act on the table's rows while the table has the keyboard; elsewhere (the
  // filter box, a panel) the keys keep their own meaning.
  _parts.table.addAction(_copy);
  _parts.table.addAction(_paste);
  _export = make("actionExportParameters");
  connect(_export, &QAction::triggered, this, &ParameterTableActions::ChooseAndExport);
  _import = make("actionImportParameters");
  connect(_import, &QAction::triggered, this, &ParameterTableActions::ChooseAndImport);
  _recompute = make("actionRecomputeAll");
  connect(_recompute, &QAction::triggered, this, [this] { _parts.controller.RecomputeAll(); });

  // The callbacks tell whether a cell may be edited in place, open the panel, and take the typed
  // text to CommitCell. They run long after this constructor, so they read the rows and the
  // product afresh each time instead of capturing them.
  auto* delegate = new ParameterCellDelegate(
      [this](const QModelIndex& index) {
        // An index from the view counts filtered rows, while SummaryAt counts the table's own
        // rows, hence SourceRow in between. PathAt, used elsewhere, takes the view's row directly;
        // mixing the two numberings would edit another parameter whenever the filter hides rows.
        const ParameterSummary summary = _parts.rows.Table().SummaryAt(_parts.rows.SourceRow(index.row()));
        if (!summary.isParameter) return false;
        if (index.column() != ParameterTableModel::ValueColumn) return true;
        // A cell sets one value (typed, or one of a Boolean's or the authorized values): a list of
        // several values, and no value at all, go to the panel.
        return summary.valueMode == 1 && summary.hasValue;
      },
      [this](const QModelIndex&) {
        if (_parts.openPanel) _parts.openPanel();
      },
      [this](const QModelIndex& index, const QString& text) { CommitCell(index.row(), index.column(), text); }, this);
  delegate->SetFormulaColumn(ParameterTableModel::FormulaColumn, [this](const QModelIndex& index) {
    QStringList words;
    // The product is fetched at each call because another one may have been opened since; without
    // one there is nothing to complete.
    const qor::Product* product = _parts.controller.Session().GetProduct();
    if (!product) return words;
    for (const std::string& word : qor::FormulaCompletions(*product, _parts.rows.PathAt(index.row())))
      words << ToQt(word);
    return words;
  });
  // Kept for CommitFormula, which has to reach the delegate again after a refusal. A view does not
  // take ownership of its delegate, so the delegate is given this object as its parent.
  _delegate = delegate;
  _parts.table.setItemDelegate(delegate);
  // Typing over a selected cell, or a single click, opens no editor: only a double click or the
  // platform's edit key does.
  _parts.table.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);

  _columns = new QMenu(_parts.window);
  _columns->setObjectName("ColumnsMenu");
  // One action a column, in column order: Retranslate takes an action's position in the menu as
  // its column number, so an extra entry put among these would shift the titles.
  for (int column = 0; column < ParameterTableModel::ColumnCount; ++column) {
    auto* action = _columns->addAction(QString());
    action->setObjectName(QStringLiteral("actionColumn%1").arg(column));
    action->setCheckable(true);
    // Set before the toggled signal is connected, so that taking over the table's present state
    // does not write back to it.
    action->setChecked(!_parts.table.isColumnHidden(column));
    // The id names the row: it stays.
    action->setEnabled(column != ParameterTableModel::IdColumn);
    connect(action, &QAction::toggled, this,
            [this, column](bool shown) { _parts.table.setColumnHidden(column, !shown); });
  }
  QHeaderView* header = _parts.table.horizontalHeader();
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(header, &QHeaderView::customContextMenuRequested, this,
          [this, header](const QPoint& at) { _columns->popup(header->mapToGlobal(at)); });
  Retranslate();
}

ParameterTableActions::~ParameterTableActions() = default;

// Can be called again at each change of language: it replaces texts only and leaves checks and
// enabled states alone. The column titles come from the model's headers, so the menu and the table
// use the same words.
void ParameterTableActions::Retranslate() {
  _copy->setText(tr("&Copy Rows"));
  _paste->setText(tr("&Paste into Rows"));
  _export->setText(tr("E&xport Parameters..."));
  _import->setText(tr("&Import Parameters..."));
  _recompute->setText(tr("Re&compute All"));
  _recompute->setToolTip(tr("Computes every formula again from the values of what it reads, as one undo step"));
  _columns->setTitle(tr("&Columns"));
  const QList<QAction*> columns = _columns->actions();
  for (int column = 0; column < columns.size(); ++column)
    columns[column]->setText(_parts.rows.Table().headerData(column, Qt::Horizontal).toString());
}

void ParameterTableActions::Update(bool idle) {
  _copy->setEnabled(idle);
  _paste->setEnabled(idle);
  _export->setEnabled(idle);
  _import->setEnabled(idle);
  const qor::Product* product = _parts.controller.Session().GetProduct();
  // The product is tested before HasFormulas, which takes a reference. Without any formula the
  // action stays disabled, even when idle.
  _recompute->setEnabled(idle && product && qor::HasFormulas(*product));
}

// The words are put into the middle of messages, such as "%2 not changed", hence lower case. There
// is no default case, so a compiler can warn about a field added later; the empty text after the
// switch covers a value outside the enumeration.
QString ParameterTableActions::FieldName(InPlaceField field) {
  switch (field) {
  case InPlaceField::Value:
    return tr("value");
  case InPlaceField::Title:
    return tr("title");
  case InPlaceField::Description:
    return tr("description");
  case InPlaceField::Formula:
    return tr("formula");
  }
  return QString();
}

// ---- In place ----

bool ParameterTableActions::IsOnInPlaceColumn() const {
  // Looks at the column alone. Whether this row's cell can be edited is for the delegate's first
  // callback to say, for instance when a value column holds a list.
  const QModelIndex current = _parts.table.currentIndex();
  return current.isValid() && ParameterTableModel::IsEditedInPlace(current.column());
}

void ParameterTableActions::EditCurrentCell() {
  _parts.table.edit(_parts.table.currentIndex());
}

// Takes the view's row. Formulas go their own way through CommitFormula; the other fields go
// through the editor, which either applies the text, hands over to the panel or gives a reason for
// not changing anything.
void ParameterTableActions::CommitCell(int row, int column, const QString& text) {
  // The path is taken before anything is applied and used to the end, so the messages name the
  // parameter that was edited even if the rows move meanwhile.
  const std::string path = _parts.rows.PathAt(row);
  if (path.empty()) return;
  const InPlaceField field = FieldOfColumn(column);
  if (field == InPlaceField::Formula) {
    CommitFormula(row, column, text);
    return;
  }
  QString typed = text;
  if (field == InPlaceField::Value && NotationOf(_parts.controller) == NumberNotation::DecimalComma) {
    const ParameterSummary summary = _parts.rows.Table().SummaryAt(_parts.rows.SourceRow(row));
    // Only a numeric parameter's value is converted. In a text value, a title or a description a
    // comma is just a comma and has to be kept as typed.
    if (summary.numeric) typed = ToQt(zundrel::WithDecimalPoint(text.toStdString()));
  }
  const InPlaceOutcome outcome = _editor.Apply(path, field, typed, WhenNotInPlace::OpenPanel);
  if (outcome.result == InPlaceOutcome::Result::InPanel) {
    if (_parts.openPanel) _parts.openPanel();
    return;
  }
  // Sent for a refused edit as well as for a made one; only the way out to the panel, above, skips
  // it.
  emit selectionMoved();
  if (outcome.result == InPlaceOutcome::Result::Refused || outcome.result == InPlaceOutcome::Result::NotRun) {
    // The cell shows the stored value again (it never showed another); the user reads why. The
    // status bar says what became of the edit before the box shows, not the command's cancel.
    _parts.controller.Report(tr("%1: %2 not changed: %3").arg(ToQt(LeafId(path)), FieldName(field), outcome.why));
    _parts.presenter.ShowWarning(_parts.window, tr("Warning"), outcome.why);
  }
}

// Unlike the other fields, a refused formula brings up no warning box: the user goes on correcting
// it in the cell. Success returns at once, without selectionMoved.
void ParameterTableActions::CommitFormula(int row, int column, const QString& text) {
  const std::string path = _parts.rows.PathAt(row);
  qor::FormulaRefusal refusal;
  if (_parts.controller.SetFormula(path, text.trimmed().toStdString(), refusal)) return;
  // The editor opens again on what was typed, where it goes wrong underlined; the status bar and
  // the editor's tip say why.
  const QModelIndex cell = _parts.table.model()->index(row, column);
  // The index is built anew from the row and column numbers, and may be invalid if the table no
  // longer has that cell.
  if (!cell.isValid()) return;
  // Has to come before edit(), which creates the editor: otherwise it would open on the stored
  // formula and the typed text would be lost.
  _delegate->StartAgain(cell, text, refusal.column);
  _parts.table.setCurrentIndex(cell);
  _parts.table.edit(cell);
  // For a cell being edited, indexWidget gives its open editor; it is null when edit() opened
  // none.
  if (QWidget* editor = _parts.table.indexWidget(cell)) editor->setToolTip(ToQt(refusal.message));
}

// ---- Copy and paste ----

std::vector<int> ParameterTableActions::SelectedSourceRows() const {
  // Gives the table's own row numbers in table order, whatever order the user selected them in. A
  // row without a source comes as -1 and is dropped: 7, -1, 3 becomes -1, 3, 7 and then 3, 7. Copy
  // and paste both use this order.
  std::vector<int> rows;
  for (const QModelIndex& index : _parts.table.selectionModel()->selectedRows())
    rows.push_back(_parts.rows.SourceRow(index.row()));
  std::sort(rows.begin(), rows.end());
  rows.erase(std::remove(rows.begin(), rows.end(), -1), rows.end());
  return rows;
}

void ParameterTableActions::CopySelectedRows() {
  const std::vector<int> rows = SelectedSourceRows();
  if (rows.empty()) return;
  // The header goes first, ahead of the rows, and the cells are separated by tabs. With no row
  // selected the function has already returned, and the clipboard keeps what it held.
  std::vector<TextRow> text{ClipboardHeader()};
  for (int row : rows)
    text.push_back(ClipboardRow(_parts.rows.Table().SummaryAt(row)));
  QApplication::clipboard()->setText(ToQt(zundrel::WriteDelimited(text, '\t')));
  _parts.controller.Report(tr("Rows copied: %1.").arg(rows.size()));
}

// Shared by paste and import. A refused edit does not stop the others: the result holds the number
// changed and one line of text for each refusal, which the callers show in their own way.
ParameterTableActions::Applied ParameterTableActions::ApplyEdits(const std::vector<PlannedEdit>& edits,
                                                                 const QString& label) {
  const zundrel::AppliedEdits made = _editor.ApplyAsOneStep(edits, label);
  emit selectionMoved();
  Applied applied;
  applied.changed = made.changed;
  for (const PlannedEdit& edit : made.refused) {
    // The row number is the one carried by the edit; on a paste it comes from the pasted row, not
    // from the table. The id and the field are given in a single arg call, so a percent sign
    // followed by a digit in an id is not taken for a place to fill.
    const QString where = tr("Row %1, %2 %3").arg(edit.sourceRow).arg(ToQt(LeafId(edit.path)), FieldName(edit.field));
    applied.refused << tr("%1: %2").arg(where, Translated(edit.refused));
  }
  return applied;
}

// Everything that can refuse the paste as a whole is checked before ApplyEdits, so up to there
// nothing has changed. After it, single edits can still be refused while the others stand.
void ParameterTableActions::PasteOnSelectedRows() {
  const std::vector<int> rows = SelectedSourceRows();
  if (rows.empty()) return;
  const QModelIndex current = _parts.table.currentIndex();
  const InPlaceField field = FieldOfColumn(current.isValid() ? current.column() : ParameterTableModel::ValueColumn);
  // The current cell's column tells which field the text is meant for; without a current cell it
  // is the value.
  const PastedRows pasted = ReadPaste(QApplication::clipboard()->text().toStdString(), field);
  if (!pasted.error.IsEmpty()) {
    RefusePaste({Translated(pasted.error)});
    return;
  }
  if (pasted.rows.empty()) return;
  // Two lists in step with each other: MatchPaste works on the paths alone, and the positions it
  // gives back are then used to index the summaries.
  std::vector<ParameterSummary> selected;
  std::vector<std::string> paths;
  for (int row : rows) {
    selected.push_back(_parts.rows.Table().SummaryAt(row));
    paths.push_back(selected.back().path);
  }
  const PasteMatch match = MatchPaste(pasted, paths);
  // One row that cannot be matched refuses the whole paste, with all the reasons shown together.
  if (!match.refused.empty()) {
    QStringList why;
    for (const ExchangeText& reason : match.refused)
      why << Translated(reason);
    RefusePaste(why);
    return;
  }
  std::vector<PlannedEdit> edits;
  const NumberNotation notation = NotationOf(_parts.controller);
  // Each pair holds a position in the selection and one in the pasted rows: (2, 0) puts the first
  // pasted row into the third selected parameter. A pasted row can give several edits, one list
  // collecting them all so that they make a single undo step.
  for (const auto& [into, from] : match.pairs) {
    const PastedRow& row = pasted.rows[from];
    for (PlannedEdit& edit : PlanEdits(selected[into], row.fields, row.sourceRow, notation))
      edits.push_back(std::move(edit));
  }
  if (edits.empty()) {
    _parts.controller.Report(tr("Paste: nothing to change."));
    return;
  }
  const Applied applied = ApplyEdits(edits, tr("Paste"));
  QString summary = tr("Pasted: %1 changed").arg(applied.changed);
  // With 3 changed and none refused the status bar alone says "Pasted: 3 changed."; with 2 refused
  // it says "Pasted: 3 changed, 2 refused." and a box lists the reasons.
  if (applied.refused.isEmpty()) {
    _parts.controller.Report(summary + QStringLiteral("."));
    return;
  }
  summary += tr(", %1 refused.").arg(applied.refused.size());
  _parts.controller.Report(summary);
  _parts.presenter.ShowMessage(_parts.window, MessageIcon::Warning, tr("Paste"),
                               summary + QStringLiteral("\n\n") + applied.refused.join(QStringLiteral("\n")));
}

// To be called only before any edit is applied, since the message promises that nothing changed.
void ParameterTableActions::RefusePaste(const QStringList& why) {
  const QString summary = tr("Paste refused; nothing changed.");
  _parts.presenter.ShowMessage(_parts.window, MessageIcon::Warning, tr("Paste"),
                               summary + QStringLiteral("\n\n") + why.join(QStringLiteral("\n")));
  _parts.controller.Report(summary);
}

// ---- Export and import ----

bool ParameterTableActions::ExportTo(const QString& file, bool wholeProduct, QString& error) {
  // The error text is written only when the result is false; on success the caller's string is
  // left as it was.
  const qor::Product* product = _parts.controller.Session().GetProduct();
  if (!product) {
    error = tr("No product is open.");
    return false;
  }
  // The object's rows, or every parameter of the product as the product-wide table lists them.
  std::vector<QORBaseUnknown*> parameters;
  if (wholeProduct || !_parts.rows.Table().GetObject()) {
    ParameterGroups groups;
    groups.Build(product->GetRoot());
    for (int row = 0; row < groups.RowCount(); ++row)
      parameters.push_back(groups.NodeAt(row));
  } else {
    // Table() is the table behind the filter, so rows the filter box hides are exported too.
    // Hidden columns make no difference either: the file is written with the full list of export
    // columns.
    for (int row = 0; row < _parts.rows.Table().rowCount(); ++row)
      parameters.push_back(_parts.rows.Table().NodeAt(row));
  }
  // Written as every file of the programs is, so that a link, a device or another user's file is
  // never replaced by a new file.
  std::string why;
  if (!qor::SaveFileAtomically(file.toStdString(),
                               zundrel::ExportFile(*product, parameters, zundrel::AllExportColumns()), why)) {
    error = ToQt(why);
    return false;
  }
  _parts.controller.Report(tr("Parameters exported to %1: %2.").arg(QFileInfo(file).fileName()).arg(parameters.size()));
  return true;
}

// False does not always mean a failure: when the file changes nothing, the user cancels, or every
// edit is refused on applying, the error stays as it was and the status bar has the outcome. The
// caller therefore has to pass an empty string and test it afterwards.
bool ParameterTableActions::ImportFrom(const QString& file, QString& error) {
  const qor::Product* product = _parts.controller.Session().GetProduct();
  if (!product) {
    error = tr("No product is open.");
    return false;
  }
  QFile in(file);
  // Opened without text mode, so the reader gets the bytes as they are, line endings included.
  if (!in.open(QIODevice::ReadOnly)) {
    error = tr("%1 cannot be read: %2").arg(file, in.errorString());
    return false;
  }
  const ImportTable table = zundrel::ReadImport(in.readAll().toStdString());
  if (!table.error.IsEmpty()) {
    error = tr("%1: %2").arg(file, Translated(table.error));
    return false;
  }
  std::vector<PlannedEdit> edits = PlanImport(*product, table);
  if (edits.empty()) {
    _parts.controller.Report(tr("Import: %1 changes nothing.").arg(QFileInfo(file).fileName()));
    return false;
  }
  // The module says what it would refuse: each change is tried and taken back.
  _editor.Try(edits);
  emit selectionMoved();

  std::vector<QStringList> preview;
  std::vector<PlannedEdit> accepted;
  // An empty cell empties its field: the preview says so rather than showing nothing.
  auto shown = [](const std::string& text) { return text.empty() ? tr("(empty)") : ToQt(text); };
  for (const PlannedEdit& edit : edits) {
    const QString outcome = edit.refused.IsEmpty() ? tr("changes") : tr("refused: %1").arg(Translated(edit.refused));
    preview.push_back({QString::number(edit.sourceRow), ToQt(edit.path), FieldName(edit.field), shown(edit.oldText),
                       shown(edit.newText), outcome});
    if (edit.refused.IsEmpty()) accepted.push_back(edit);
  }
  const QString accept = tr("Apply the changes (%1)").arg(accepted.size());
  // Shown even when every edit was refused, so that the user can read why; the accept button is
  // then disabled, and the test below does not rely on that alone.
  const bool confirmed = _parts.presenter.ConfirmChanges(
      _parts.window, tr("Import %1").arg(QFileInfo(file).fileName()),
      {tr("Row"), tr("Parameter"), tr("Field"), tr("Old"), tr("New"), tr("Outcome")}, preview, accept,
      accepted.empty() ? AcceptButton::Disabled : AcceptButton::Enabled);
  if (!confirmed || accepted.empty()) {
    _parts.controller.Report(tr("Import of %1 cancelled; nothing changed.").arg(QFileInfo(file).fileName()));
    return false;
  }
  // Only the accepted edits are applied, as one step named after the file. Having passed the trial
  // is not taken as success: ApplyEdits reports refusals again, and they are counted below.
  const Applied applied = ApplyEdits(accepted, tr("Import %1").arg(QFileInfo(file).fileName()));
  QString summary = tr("Imported: %1 changed").arg(applied.changed);
  // Adds the refusals of both passes. With 10 edits planned, 8 accepted after the trial and 1
  // refused on applying, it is 10 - 8 + 1 = 3.
  const int refused = static_cast<int>(edits.size() - accepted.size()) + static_cast<int>(applied.refused.size());
  summary += refused > 0 ? tr(", %1 refused.").arg(refused) : QStringLiteral(".");
  _parts.controller.Report(summary);
  return applied.changed > 0;
}

void ParameterTableActions::ChooseAndExport() {
  QString file =
      _parts.presenter.AskForSaveFile(_parts.window, tr("Export Parameters"), ProposedExportFile(), CsvFilter());
  if (file.isEmpty()) return;
  // A name typed without an ending gets one, "arms" becoming "arms.csv"; a name that has an
  // ending, such as "arms.txt", is kept.
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".csv");
  QString error;
  if (!ExportTo(file, false, error))
    _parts.presenter.ShowMessage(_parts.window, MessageIcon::Error, tr("Cannot export the parameters"), error);
}

QString ParameterTableActions::ProposedExportFile() const {
  // Beside the product's file, named after the object shown: "bracket.Arm.1.csv".
  const StudioSession& session = _parts.controller.Session();
  // A product that has no file of its own yet falls back on the file it was copied from, for both
  // the name and the folder.
  const QFileInfo model(
      ToQt(session.GetFile().empty() ? session.GetCopiedFrom().string() : session.GetFile().string()));
  QString base = model.fileName();
  // The longer ending has to be tried first: "bracket.zmodel.json" also ends in ".json", and would
  // otherwise leave "bracket.zmodel". The break keeps a second ending from being cut off.
  for (const QString& ending : {QStringLiteral(".zmodel.json"), QStringLiteral(".json")}) {
    if (base.endsWith(ending)) {
      base.chop(ending.size());
      break;
    }
  }
  const std::string object = _parts.rows.Table().GetObjectPath();
  const QString shown = object.empty() ? QString() : ToQt(LeafId(object));
  // Without a file the shown object gives the name, or the word "parameters" when none is shown.
  // With a file, the object's id is added only if it is not the root, so the root of
  // "bracket.json" gives just "bracket.csv".
  if (base.isEmpty())
    base = shown.isEmpty() ? tr("parameters") : shown;
  else if (!shown.isEmpty() && session.GetProduct() &&
           object != session.GetProduct()->PathOf(session.GetProduct()->GetRoot()))
    base += QStringLiteral(".") + shown;
  // Without a file there is no folder to propose, and the bare name is returned.
  const QString folder = model.fileName().isEmpty() ? QString() : model.absolutePath();
  return folder.isEmpty() ? base + QStringLiteral(".csv") : QDir(folder).filePath(base + QStringLiteral(".csv"));
}

void ParameterTableActions::ChooseAndImport() {
  const QString file = QFileDialog::getOpenFileName(_parts.window, tr("Import Parameters"), QString(), CsvFilter());
  if (file.isEmpty()) return;
  QString error;
  // A false result with an empty error was a cancel or an import without changes, already told in
  // the status bar, so no box follows.
  if (!ImportFrom(file, error) && !error.isEmpty())
    _parts.presenter.ShowMessage(_parts.window, MessageIcon::Error, tr("Cannot import the parameters"), error);
}

} // namespace studio
