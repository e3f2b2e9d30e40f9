// What the studio's tests share.
#include "StudioTestSupport.h"

#include "ParameterFilterModel.h"
#include "ParameterTableModel.h"
#include "QtUiView.h"

#include "Platform/ModuleLoader.h"
#include "Platform/Settings.h"
#include "Platform/UiModel.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTest>

#include <nlohmann/json.hpp>

namespace studio::test {

namespace {

// Prepares the platform once per test program and drives a real main window the way a person
// would, through selection, key presses and the front-most dialog. PreparePlatform has to succeed
// before a StudioHarness is built; the harness then opens a writable copy of a model in its own
// temporary folder. The free functions work on that harness's table, while the harness's own
// methods read the state back from the session, the view and the recording presenter. The log
// handler kept here is the one that was in place before, so messages that are not filtered out
// still reach it.
QtMessageHandler g_testLogHandler = nullptr;

// The offscreen platform says, for every window, what it cannot do; that is no news in a test.
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (g_testLogHandler) g_testLogHandler(type, context, message);
}

} // namespace

bool PreparePlatform(QString& error) {
  // The outcome is kept for the whole process. The flag is set before the load, so a failed load
  // is not tried again and later calls report the same failure.
  static bool prepared = false;
  static QString failure;
  if (!prepared) {
    prepared = true;
    g_testLogHandler = qInstallMessageHandler(QuietMessages);
    qor::PlatformSettings& settings = qor::Settings();
    settings.resourceDir = qor::DefaultResourceDir();
    settings.modulePath = qor::DefaultModulePath();
    qor::ModuleLoadResult loaded = qor::LoadModule("Zundrel");
    if (!loaded.ok) failure = QString::fromStdString(loaded.message);
  }
  error = failure;
  return failure.isEmpty();
}

QString DataFile(const QString& name) {
  return QStringLiteral(ZUNDREL_STUDIO_TEST_DATA "/") + name;
}

StudioHarness::StudioHarness(const QString& model) {
  QString source = QFileInfo(model).isAbsolute() ? model : DataFile(model);
  _modelFile = _folder.filePath(QFileInfo(model).fileName());
  QFile::copy(source, _modelFile);
  // QFile::copy carries the source's permissions over, so a read-only source would give a copy
  // that a test could not save to.
  QFile::setPermissions(_modelFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  _window = std::make_unique<MainWindow>(_controller, _presenter);
  _window->show();
  _window->OpenFile(_modelFile);
}

StudioHarness::~StudioHarness() {
  // The window was built on the controller and the presenter, so it goes while both still exist.
  _window.reset();
}

void StudioHarness::SelectParameter(const std::string& path) {
  // The owner is shown first so that its rows are in the table when the path is looked up. A path
  // without a row leaves the current row as this call left it.
  _window->ShowSelection(OwnerPath(path), {});
  QTableView& table = _window->Table();
  int row = _window->TableModel().RowOf(path);
  if (row < 0) return;
  table.setFocus();
  table.selectionModel()->setCurrentIndex(table.model()->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QWidget* StudioHarness::PanelWidget(const std::string& name) const {
  // The lookup goes from the model's front dialog to its content, to the named control, and then
  // to the Qt widget the view made for it. A gap at any step gives null.
  QORVidFraDialog* front = qor::FrontDialog();
  QORVidWidget* content = front ? front->GetApplicativeWidget() : nullptr;
  QORVidWidget* control = content ? qor::FindWidget(*content, name) : nullptr;
  return control ? _window->View().WidgetFor(*control) : nullptr;
}

QDialog* StudioHarness::FrontDialog() const {
  return _window->View().FrontDialog();
}

std::string StudioHarness::ParameterField(const std::string& path, const std::string& field) const {
  const qor::Product* product = _controller.Session().GetProduct();
  if (!product) return std::string();
  // Parsing is told not to throw, so malformed text comes back as discarded and ends as "". The
  // dumped field stays JSON: a text value keeps its quotes.
  nlohmann::json state = nlohmann::json::parse(product->ShowParameter(path), nullptr, false);
  if (state.is_discarded() || !state.contains(field)) return std::string();
  return state[field].dump();
}

double StudioHarness::ParameterValue(const std::string& path) const {
  std::string value = ParameterField(path, "value");
  // The field has to be a number, since std::stod throws on quoted text or true. An absent field
  // gives -1, which a real value of -1 would also give.
  return value.empty() ? -1.0 : std::stod(value);
}

QStringList StudioHarness::Warnings() const {
  QStringList warnings;
  for (const RecordingPresenter::Shown& shown : _presenter.GetShown()) {
    // Entries recorded without the warning flag are left out even if they carry a warning icon.
    if (shown.warning) warnings.append(shown.text);
  }
  return warnings;
}

QModelIndex TableCell(StudioHarness& harness, const std::string& path, int column) {
  // The index comes from the filter model, because that is the model the view displays.
  ParameterFilterModel& rows = harness.Window().TableRows();
  return rows.index(rows.RowOf(path), column);
}

void SelectRows(StudioHarness& harness, const std::vector<std::string>& paths, int column) {
  QTableView& table = harness.Window().Table();
  table.setFocus();
  QItemSelection rows;
  for (const std::string& path : paths)
    rows.select(TableCell(harness, path, 0), TableCell(harness, path, ParameterTableModel::ColumnCount - 1));
  // At least one path is required, since the first one becomes current.
  const QModelIndex current = TableCell(harness, paths.front(), column);
  // Already there, nothing moves (a click would scroll a cell only partly in view into it).
  if (current == table.currentIndex() && table.selectionModel()->isRowSelected(current.row(), {}) && paths.size() == 1)
    return;
  // The current cell moves without touching the selection, then the rows replace the selection in
  // one step. The other order would work on a selection the move could still change.
  table.selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
  table.selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
}

bool EditCell(StudioHarness& harness, const std::string& path, int column, const QString& text) {
  SelectRows(harness, {path}, column);
  QTableView& table = harness.Window().Table();
  table.edit(table.currentIndex());
  auto* editor = table.findChild<QLineEdit*>("InPlaceEditor");
  if (!editor) return false;
  editor->selectAll();
  // Deleting first matters when the text is empty: keyClicks then sends nothing and the old entry
  // would stay.
  QTest::keyClick(editor, Qt::Key_Backspace);
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  // The commit runs after the editor has gone.
  QTest::qWait(0);
  QApplication::processEvents();
  return true;
}

QString ReadFile(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

bool WriteBytes(const QString& file, const QByteArray& bytes) {
  QFile out(file);
  // A write that stores fewer bytes than given counts as a failure too.
  return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

} // namespace studio::test
