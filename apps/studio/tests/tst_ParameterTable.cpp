// The parameter table engineers expect: a filter as they type, values, titles and descriptions
// edited in their cells through the module, copy and paste with a spreadsheet, CSV export and
// import, journals recorded with checks, step-by-step replay, help, and the whole parameter shown.
#include "FilterBar.h"
#include "HelpWindow.h"
#include "ParameterFilterModel.h"
#include "ParameterSearch.h"
#include "ParameterTableActions.h"
#include "ParameterTableModel.h"
#include "ProductTreeModel.h"
#include "StudioTestSupport.h"

#include "Exchange/DelimitedText.h"
#include "Exchange/ParameterExchange.h"

#include "Parameters/QORParameterServices.h"
#include "Platform/UiModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

#include <algorithm>
#include <cmath>

using namespace studio;
using namespace studio::test;
using namespace zundrel;

namespace {

// Angles are stored in radians while the user types degrees, so the paste test needs it to work
// out expected values: 30 degrees is 30 * kPi / 180, about 0.5236.
constexpr double kPi = 3.14159265358979323846;

// findChild looks through all the window's descendants for this object name and returns null when
// none matches, so the names used in the tests must stay equal to the object names of the actions.
QAction* Action(StudioHarness& harness, const char* name) {
  return harness.Window().findChild<QAction*>(name);
}

// The index is looked up again at each call instead of being kept, because a filter, a sort or an
// edit can move a parameter to another row.
QModelIndex Cell(StudioHarness& harness, const std::string& path, int column) {
  return TableCell(harness, path, column);
}

// Reads the display text, which carries the unit and any marker, such as "120 mm". What an editor
// starts from is the edit role, and the stored number comes from the harness.
QString CellText(StudioHarness& harness, const std::string& path, int column) {
  return Cell(harness, path, column).data().toString();
}

// The function returns void because QVERIFY contains a plain return. On a failed write that return
// leaves this helper alone: the test is marked as failed, but the lines after the call still run.
void WriteFile(const QString& file, const QString& text) {
  QVERIFY(WriteBytes(file, text.toUtf8()));
}

// Replays a journal in the separate runner program and gives back its exit code, which the tests
// expect to be 0 when the checks hold and 1 when one fails. A runner that does not start or finish
// within 30 seconds gives -1, which matches neither, and leaves the output as it was. What is
// collected is standard output, not the error stream.
int RunReplay(const QString& journal, QString& output) {
  QProcess runner;
  // The arguments go as a list, not as one command line, so a journal path with spaces arrives
  // whole without quoting.
  runner.start(ZUNDREL_RUNNER_PROGRAM, {"replay", journal});
  if (!runner.waitForFinished(30000)) return -1;
  output = QString::fromUtf8(runner.readAllStandardOutput());
  return runner.exitCode();
}

} // namespace

// Qt Test runs the private slots as tests, in the order of their declaration. A slot named like a
// test with _data added fills that test's table, and the test then runs once per row, so the two
// names must change together. The tests that need the studio each build their own harness, so an
// edit, a filter or an undo step does not reach the next test or the next row. The others call the
// search index or the text reader directly.
class ParameterTable : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void theFilterNarrowsTheRowsAsTyped_data();
  void theFilterNarrowsTheRowsAsTyped();
  void escapeClearsTheFilterAndTheSelectionStays();
  void theFilterFindsParametersInEveryObject_data();
  void theFilterFindsParametersInEveryObject();
  void allParametersShowsTheProductObjectByObject();
  void aLargeTableFindsWhatEachRowHolds_data();
  void aLargeTableFindsWhatEachRowHolds();
  void aCellEditRunsThroughTheModule_data();
  void aCellEditRunsThroughTheModule();
  void aValueTheCellCannotTypeOpensThePanel_data();
  void aValueTheCellCannotTypeOpensThePanel();
  void threeCopiedRowsReadBack();
  void aPastedColumnIsOneStepWithItsRefusals();
  void exportThenImportChangesNothing();
  void anImportPreviewsTheModulesRefusals_data();
  void anImportPreviewsTheModulesRefusals();
  void exportedTextsAreGuardedAgainstFormulas();
  void delimitedTextReadsWhatSpreadsheetsWrite_data();
  void delimitedTextReadsWhatSpreadsheetsWrite();
  void aJournalWithChecksFailsWhenTheModuleBehavesOtherwise();
  void aStepByStepReplayShowsTheLineToCome();
  void theTableShowsTheWholeParameter();
  void helpTooltipsAndMnemonicsSpeakTheUsersLanguage_data();
  void helpTooltipsAndMnemonicsSpeakTheUsersLanguage();
  void theRunningCommandIsNamedByItsClass();
  void moveFollowsAReorderSwitchChangedMidSession();
  void theTableAndThePanelShowTheSameNumbers_data();
  void theTableAndThePanelShowTheSameNumbers();
  void aCellEditKeepsTheIdColumnInView();
};

// Qt Test calls this once before the first test. A skip or a failure here keeps the tests after it
// from running.
void ParameterTable::initTestCase() {
  STUDIO_REQUIRE_PLATFORM();
}

// ---- Find ----

void ParameterTable::theFilterNarrowsTheRowsAsTyped_data() {
  // The column names and types must be the ones QFETCH asks for in the test, since a mismatch
  // shows up when it runs and not when it compiles.
  QTest::addColumn<QString>("typed");
  // Listed in the order of the table's rows, because the test compares the lists in order.
  QTest::addColumn<QStringList>("ids");
  QTest::newRow("an id, another case") << "LENGTH" << QStringList{"Length"};
  QTest::newRow("a title without its accents") << "epaisseur" << QStringList{"Sheet"};
  QTest::newRow("a description") << "of the bracket" << QStringList{"Length"};
  // The two words sit in different columns of one row: "overall" in the description "Overall
  // length", "120" in the value "120 mm".
  QTest::newRow("two words, anywhere in the row") << "overall 120" << QStringList{"Length"};
  // The search sees the value as displayed. The model stores 0.04, in metres, and the row is found
  // by the text "40 mm".
  QTest::newRow("a value with its unit") << "40 mm" << QStringList{"Width"};
  QTest::newRow("a word in several rows") << "th" << QStringList{"Length", "Width", "Sheet"};
  QTest::newRow("no row") << "titanium" << QStringList{};
  // Spaces hold no word to look for, so the filter leaves out no row and the list is the whole
  // table of eight parameters.
  QTest::newRow("spaces only: every row")
      << "  " << QStringList{"Length", "Width", "Angle", "Sheet", "Material", "Note", "Holes", "Painted"};
}

// Types a text into the filter as a user would, then reads the remaining rows from the filter
// model, whose rowCount counts the rows that passed and not those of the table beneath.
void ParameterTable::theFilterNarrowsTheRowsAsTyped() {
  QFETCH(QString, typed);
  QFETCH(QStringList, ids);
  StudioHarness harness("table.zmodel.json");
  // Keyboard focus exists in the active window alone. Without this wait the shortcut and the check
  // of the focus widget would depend on how fast the window comes up.
  QVERIFY(QTest::qWaitForWindowActive(&harness.Window()));
  // The key goes to the window and not to the filter's editor, so it is the shortcut itself that
  // has to bring the focus there.
  QTest::keyClick(harness.Window().windowHandle(), Qt::Key_F, Qt::ControlModifier);
  QLineEdit& filter = harness.Window().Filter().Editor();
  QCOMPARE(QApplication::focusWidget(), &filter);
  // Key by key, as typed: each keystroke filters what the last one left.
  QTest::keyClicks(&filter, typed);

  QStringList shown;
  ParameterFilterModel& rows = harness.Window().TableRows();
  for (int row = 0; row < rows.rowCount(); ++row)
    shown << rows.index(row, ParameterTableModel::IdColumn).data().toString();
  QCOMPARE(shown, ids);
  auto* count = harness.Window().findChild<QLabel*>("FilterCount");
  // The label reads "1 of 8" for "LENGTH" and "0 of 8" for "titanium", and is empty while no
  // filter applies.
  QCOMPARE(count->text(), rows.IsFiltering() ? QStringLiteral("%1 of 8").arg(ids.size()) : QString());
}

// Selects a row, narrows the table to it and clears the filter with Escape. The selection is
// checked in the session, which keeps paths, and in the view, which keeps rows, because the row
// number may differ once the other rows are back.
void ParameterTable::escapeClearsTheFilterAndTheSelectionStays() {
  StudioHarness harness("table.zmodel.json");
  harness.SelectParameter("Bracket/Width");
  harness.Window().Filter().Focus();
  QTest::keyClicks(&harness.Window().Filter().Editor(), "wid");
  QCOMPARE(harness.Window().TableRows().rowCount(), 1);
  QCOMPARE(harness.Window().Table().selectionModel()->selectedRows().size(), 1);
  QTest::keyClick(&harness.Window().Filter().Editor(), Qt::Key_Escape);
  QCOMPARE(harness.Window().Filter().Editor().text(), QString());
  QCOMPARE(harness.Window().TableRows().rowCount(), 8);
  // The row the user was on is still the one selected, found again among all rows.
  QCOMPARE(harness.Controller().Session().GetSelection(), std::vector<std::string>{"Bracket/Width"});
  // selectedRows gives the index in column 0 for each row selected in full, so the text read below
  // is the one in that column.
  const QModelIndexList selected = harness.Window().Table().selectionModel()->selectedRows();
  QCOMPARE(selected.size(), 1);
  QCOMPARE(selected.front().data().toString(), QString("Width"));
}

// Searches the whole sample product, where an id alone does not name a parameter: the rows found
// are given as object and id, and the row to edit by its full path.
void ParameterTable::theFilterFindsParametersInEveryObject_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QStringList>("found"); // object | id
  QTest::addColumn<QString>("edited");    // the row found whose title is edited
  QTest::newRow("the parameters of an aggregation")
      << "pitch" << QStringList{"Bracket/HolePattern | PitchX", "Bracket/HolePattern | PitchY"}
      << "Bracket/HolePattern/PitchY";
  // Both rows have the id Width and differ by their object, so the edit of the arm's title also
  // shows that the edit goes by path and not by id.
  QTest::newRow("one id in two objects") << "width" << QStringList{"Bracket | Width", "Bracket/Arm.1 | Width"}
                                         << "Bracket/Arm.1/Width";
  QTest::newRow("a navigation instance shows its parameter")
      << "thickness 3 mm" << QStringList{"Bracket | Thickness", "Bracket/Arm.1 | Thickness"} << "Bracket/Thickness";
}

// Follows one search from the first key to its clearing: the rows found and the object column, an
// edit in one of those rows, then the table of a single object again. The steps build on each
// other, as the edit selects the row that decides which object is shown at the end.
void ParameterTable::theFilterFindsParametersInEveryObject() {
  QFETCH(QString, typed);
  QFETCH(QStringList, found);
  QFETCH(QString, edited);
  StudioHarness harness(QString::fromUtf8(ZUNDREL_SOURCE_DIR "/samples/bracket.zmodel.json"));
  MainWindow& window = harness.Window();
  QTableView& table = window.Table();
  // While the table shows a single object its path would be the same on every row, so the column
  // starts hidden.
  QVERIFY(table.isColumnHidden(ParameterTableModel::ObjectColumn));
  window.Filter().Focus();
  QTest::keyClicks(&window.Filter().Editor(), typed);
  ParameterFilterModel& rows = window.TableRows();
  QStringList shown;
  for (int row = 0; row < rows.rowCount(); ++row)
    shown << rows.index(row, ParameterTableModel::ObjectColumn).data().toString() + " | " +
                 rows.index(row, ParameterTableModel::IdColumn).data().toString();
  QCOMPARE(shown, found);
  // Where each row belongs reads first.
  QVERIFY(!table.isColumnHidden(ParameterTableModel::ObjectColumn));
  // The visual index is the place on the screen. The column keeps its number in the model, so code
  // that reads by ObjectColumn is not affected by the move.
  QCOMPARE(table.horizontalHeader()->visualIndex(ParameterTableModel::ObjectColumn), 0);
  // The total is that of the whole product and not of the object shown before: "pitch" gives "2 of
  // 20".
  QCOMPARE(window.findChild<QLabel*>("FilterCount")->text(), QStringLiteral("%1 of 20").arg(found.size()));

  // A row found is a row like any other: selected, the tree goes to it; edited in its cell.
  const std::string last = edited.toStdString();
  // The row edited is the one named by the data row, which may lie in another object than the one
  // the table showed before the search.
  QVERIFY(EditCell(harness, last, ParameterTableModel::TitleColumn, "Found"));
  // The field is compared as it is written in the model, so a text comes with its quotes.
  QCOMPARE(harness.ParameterField(last, "title"), std::string("\"Found\""));
  QCOMPARE(harness.Controller().Session().GetSelection(), std::vector<std::string>{last});
  QCOMPARE(window.Tree().currentIndex().data(ProductTreeModel::PathRole).toString().toStdString(), last);

  // Cleared, the table is the selected parameter's object again, without the path column.
  QTest::keyClick(&window.Filter().Editor(), Qt::Key_Escape);
  QVERIFY(table.isColumnHidden(ParameterTableModel::ObjectColumn));
  // After the edit of Bracket/HolePattern/PitchY the table must show Bracket/HolePattern, since
  // the selection moved there during the search.
  QCOMPARE(window.TableModel().GetObjectPath(), OwnerPath(last));
  QCOMPARE(table.selectionModel()->selectedRows().size(), 1);
  // PathAt takes a row number of the filter model, which is also the view's model, so the selected
  // row can be passed on as it is.
  QCOMPARE(rows.PathAt(table.selectionModel()->selectedRows().front().row()), last);
}

// Switches the table to the whole product and back. In between it checks the order of the objects,
// the scrolling to an object chosen in the tree, and a sort that touches one object.
void ParameterTable::allParametersShowsTheProductObjectByObject() {
  StudioHarness harness(QString::fromUtf8(ZUNDREL_SOURCE_DIR "/samples/bracket.zmodel.json"));
  MainWindow& window = harness.Window();
  QAction* all = Action(harness, "actionShowAllParameters");
  // The action must be checkable because the test triggers it a second time at the end to leave
  // this mode.
  QVERIFY(all && all->isCheckable());
  all->trigger();
  ParameterTableModel& model = window.TableModel();
  // The 20 rows are 14 of the root (0 to 13), 3 of its aggregation (14 to 16) and 3 of the arm (17
  // to 19). The row numbers used further down follow from these counts, so a parameter added to
  // the sample shifts them.
  QCOMPARE(model.rowCount(), 20);
  // Reads from the table model and not from the filter model, so the row numbers are those of the
  // model itself.
  auto at = [&model](int row) {
    return model.index(row, ParameterTableModel::ObjectColumn).data().toString() + " | " +
           model.index(row, ParameterTableModel::IdColumn).data().toString();
  };
  // The root's parameters, those of its aggregation, then the arm's.
  QCOMPARE(at(0), QString("Bracket | Length"));
  QCOMPARE(at(13), QString("Bracket | HolePattern"));
  // The aggregation is itself the last row of the root, and its own parameters begin on the row
  // after it.
  QCOMPARE(at(14), QString("Bracket/HolePattern | PitchX"));
  QCOMPARE(at(17), QString("Bracket/Arm.1 | Width"));
  QCOMPARE(at(19), QString("Bracket/Arm.1 | Thickness"));
  QVERIFY(!window.Table().isColumnHidden(ParameterTableModel::ObjectColumn));
  // The arm chosen in the tree: every row stays, the arm's come into view.
  window.resize(900, 260);
  // Lets the resize reach the view before the selection is shown, so that the scrolling is worked
  // out for the new height.
  QApplication::processEvents();
  window.ShowSelection("Bracket/Arm.1", {});
  QApplication::processEvents();
  QCOMPARE(model.rowCount(), 20);
  // visualRect needs an index of the view's own model, the filter model. With no filter set, row
  // 17 there is row 17 of the table model.
  const QRect arm = window.Table().visualRect(window.TableRows().index(17, ParameterTableModel::IdColumn));
  QVERIFY2(arm.top() >= 0 && arm.bottom() <= window.Table().viewport()->height(), "the arm's rows are out of view");

  // The arm sorted by title: only its rows move (its navigation instance keeps its place), and
  // they follow their parameters.
  harness.SelectParameter("Bracket/Arm.1/Width");
  // A sort applies to the object of the selected parameter, so the arm's Width is selected first
  // and its row noted: 17 now, 18 after the sort.
  QCOMPARE(model.RowOf("Bracket/Arm.1/Width"), 17);
  Action(harness, "actionSortByTitle")->trigger();
  QCOMPARE(at(0), QString("Bracket | Length"));
  QCOMPARE(at(17), QString("Bracket/Arm.1 | Length"));
  QCOMPARE(at(18), QString("Bracket/Arm.1 | Width"));
  QCOMPARE(at(19), QString("Bracket/Arm.1 | Thickness"));
  // The selection is checked by path: had it stayed on row 17, it would now be on the arm's
  // Length.
  QCOMPARE(window.TableRows().PathAt(window.Table().selectionModel()->selectedRows().front().row()),
           std::string("Bracket/Arm.1/Width"));
  // Off again, the table shows the selected parameter's object.
  all->trigger();
  // Three rows are the arm's own. The table goes to the arm because the parameter last selected,
  // Bracket/Arm.1/Width, belongs to it.
  QCOMPARE(model.rowCount(), 3);
  QCOMPARE(model.GetObjectPath(), std::string("Bracket/Arm.1"));
}

// Where a shorter text is given, the longer one must contain it, so that its rows are among those
// the shorter one found. "77" after "7" is such a pair, "8" after "7" would not be.
void ParameterTable::aLargeTableFindsWhatEachRowHolds_data() {
  QTest::addColumn<QString>("shorter"); // typed before: its rows narrow the search
  QTest::addColumn<QString>("typed");
  QTest::newRow("every row") << ""
                             << "length";
  QTest::newRow("a digit in many rows") << ""
                                        << "7";
  QTest::newRow("typed on, still in many rows") << "7"
                                                << "77";
  QTest::newRow("typed on, in few rows") << "1234"
                                         << "12345";
  QTest::newRow("two words, accents and case ignored") << ""
                                                       << "ÉBAUCHE 99";
  // This word was put in rows 0 and 99,999 alone, the two ends where a split into parts can go
  // wrong.
  QTest::newRow("the first and the last row only") << ""
                                                   << "edge";
  // The search starts from the two rows that hold "edge" and must end with an empty list.
  QTest::newRow("in no row") << "edge"
                             << "edges";
}

// Compares the index with a plain loop over the same rows, once searching all of them and once
// narrowing the result of a shorter text. The loop is slow but simple enough to serve as the
// reference.
void ParameterTable::aLargeTableFindsWhatEachRowHolds() {
  QFETCH(QString, shorter);
  QFETCH(QString, typed);
  // Several megabytes of texts: the search runs in parts on several cores, and a row split
  // between two parts would be found twice or not at all.
  constexpr int kRows = 100'000;
  // The texts follow from the row number alone, so the index and the reference loop see the same
  // rows without a stored table. Row 5 gives "Length5", "Ébauche" and "35 mm"; row 6, a multiple
  // of 3, gives "Length6", "Finished" and "42 mm".
  auto texts = [](int row) {
    std::vector<std::string> fields{"Length" + std::to_string(row), row % 3 ? "Ébauche" : "Finished",
                                    std::to_string(row * 7) + " mm"};
    if (row == 0 || row == kRows - 1) fields.push_back("edge");
    return fields;
  };
  ParameterSearchIndex index;
  index.Build(kRows, texts);
  const std::vector<QByteArray> words = SearchWords(typed);
  // Filled by rising row number, and Find has to return its rows in that order too, as the
  // comparison is one of whole lists.
  std::vector<int> expected;
  for (int row = 0; row < kRows; ++row) {
    // The fields are folded and joined with a bar after each, so a word cannot match across two of
    // them. Row 1 becomes "length1|ebauche|7 mm|"; without the bars "1ebauche" would be found in
    // it.
    QByteArray folded;
    for (const std::string& text : texts(row))
      folded += FoldForSearch(QString::fromStdString(text)) + '|';
    // A row counts when each word is somewhere in it, in one field or in several: "ÉBAUCHE 99"
    // finds a row by its second field and by digits in its first or third.
    if (std::all_of(words.begin(), words.end(), [&](const QByteArray& word) { return folded.contains(word); }))
      expected.push_back(row);
  }
  QCOMPARE(index.Find(words), expected);
  if (shorter.isEmpty()) return;
  // These are the rows left by the text typed before. Passing them to Find must give the same
  // answer as a search of all rows, or typing on would show other rows than pasting the full text.
  const std::vector<int> before = index.Find(SearchWords(shorter));
  QCOMPARE(index.Find(words, &before), expected);
}

// ---- Edit in place ----

void ParameterTable::aCellEditRunsThroughTheModule_data() {
  QTest::addColumn<QString>("path");
  // The enumerators are cast to int in the rows below because Qt Test requires a value of exactly
  // the type the column declares.
  QTest::addColumn<int>("column");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("field");
  // The field as the model stores it, lengths in metres, next to the cell's text in the display
  // unit. Checking both tells a wrong conversion from a wrong display.
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<bool>("refused");
  // A number without a unit is read in the display unit: 150 means 150 mm and is stored as 0.15.
  QTest::newRow("a value in the display unit") << "Bracket/Length" << int(ParameterTableModel::ValueColumn) << "150"
                                               << "value"
                                               << "0.15"
                                               << "150 mm" << false;
  // The typed unit is used for reading alone: 20 cm is stored as 0.2 and shown as 200 mm, the
  // display unit staying as it was.
  QTest::newRow("a value with its own unit") << "Bracket/Length" << int(ParameterTableModel::ValueColumn) << "20 cm"
                                             << "value"
                                             << "0.2"
                                             << "200 mm" << false;
  QTest::newRow("a title") << "Bracket/Width" << int(ParameterTableModel::TitleColumn) << "Plate width"
                           << "title"
                           << "\"Plate width\""
                           << "Plate width" << false;
  QTest::newRow("a description") << "Bracket/Width" << int(ParameterTableModel::DescriptionColumn) << "Across"
                                 << "description"
                                 << "\"Across\""
                                 << "Across" << false;
  // 400 mm is above the limit of 250 mm, so the stored 0.12 and the shown 120 mm are the values
  // from before the edit.
  QTest::newRow("above the upper limit: refused") << "Bracket/Length" << int(ParameterTableModel::ValueColumn) << "400"
                                                  << "value"
                                                  << "0.12"
                                                  << "120 mm" << true;
  QTest::newRow("letters in an integer: refused") << "Bracket/Holes" << int(ParameterTableModel::ValueColumn) << "many"
                                                  << "value"
                                                  << "4"
                                                  << "4" << true;
}

// Edits one cell while a journal is recorded, then compares what four places say about it: the
// model, the cell, the undo history and the journal. A refused edit must leave the first three as
// they were and still be in the journal.
void ParameterTable::aCellEditRunsThroughTheModule() {
  QFETCH(QString, path);
  QFETCH(int, column);
  QFETCH(QString, typed);
  QFETCH(QString, field);
  QFETCH(QString, stored);
  QFETCH(QString, shown);
  QFETCH(bool, refused);
  StudioHarness harness("table.zmodel.json");
  // The description column is hidden at first, and a hidden column has no cell on the screen to
  // type in.
  harness.Window().Table().setColumnHidden(ParameterTableModel::DescriptionColumn, false);
  const QString journal = QDir(harness.Folder()).filePath("cell.zjl");
  QVERIFY(harness.Window().Recording().Start(journal));
  // While a refusal's box is up, the status bar already says what became of the edit.
  QString statusUnderTheBox;
  harness.Presenter().SetListener(
      [&](const RecordingPresenter::Shown&) { statusUnderTheBox = harness.Window().statusBar()->currentMessage(); });
  QVERIFY(EditCell(harness, path.toStdString(), column, typed));
  harness.Window().Recording().Stop();
  // The listener refers to a local variable that is destroyed before the harness, so it is taken
  // off while that variable still exists.
  harness.Presenter().SetListener({});
  // The user cancelled nothing, so the message must not speak of a cancel, even though the journal
  // of a refused edit ends with that line.
  if (refused)
    QVERIFY2(statusUnderTheBox.contains("not changed") && !statusUnderTheBox.contains("cancel"),
             qPrintable(statusUnderTheBox));

  QCOMPARE(QString::fromStdString(harness.ParameterField(path.toStdString(), field.toStdString())), stored);
  QCOMPARE(CellText(harness, path.toStdString(), column), shown);
  // The panel was never on the screen, and no command is left behind.
  QVERIFY(!harness.Controller().Session().IsCommandRunning());
  QVERIFY(!harness.FrontDialog());
  QCOMPARE(harness.Warnings().size(), refused ? 1 : 0);
  // A refused edit changes nothing and so leaves no step to undo.
  QCOMPARE(harness.Controller().CanUndo(), !refused);
  // What the module did is in the journal, as a journal would have done it.
  const QString recorded = ReadFile(journal);
  // The journal names the control of the panel that the column stands for, since the cell passes
  // its text through the same command as the panel does.
  const QString control = column == ParameterTableModel::ValueColumn   ? "PlmParamValueEditor"
                          : column == ParameterTableModel::TitleColumn ? "PlmParamTitleEditor"
                                                                       : "PlmParamDescriptionEditor";
  QVERIFY2(recorded.contains(QStringLiteral("edit\ntype %1 ").arg(control)), qPrintable(recorded));
  QVERIFY2(recorded.contains(QStringLiteral("finish %1\n").arg(control)), qPrintable(recorded));
  // After a refusal the command is still open, and cancel is what closes it. An accepted edit ends
  // with ok.
  QVERIFY2(recorded.endsWith(refused ? "cancel\n" : "ok\n"), qPrintable(recorded));
  if (refused) return;
  // One undo must empty the history, which shows that the edit left a single step and not one for
  // each thing the command did.
  QVERIFY(harness.Controller().Undo());
  QVERIFY(!harness.Controller().CanUndo());
}

void ParameterTable::aValueTheCellCannotTypeOpensThePanel_data() {
  QTest::addColumn<QString>("path");
  QTest::newRow("a list of several values") << "Bracket/HoleDiameter";
  QTest::newRow("a Boolean without a value") << "Bracket/Painted";
}

// Asks for an editor in a cell whose value one line of text cannot give, and expects the panel in
// its place with the edit command running.
void ParameterTable::aValueTheCellCannotTypeOpensThePanel() {
  QFETCH(QString, path);
  StudioHarness harness(QString::fromUtf8(ZUNDREL_SOURCE_DIR "/samples/bracket.zmodel.json"));
  // The column given here makes the value cell the current one, and the call to edit below takes
  // its index from there.
  SelectRows(harness, {path.toStdString()}, ParameterTableModel::ValueColumn);
  QTableView& table = harness.Window().Table();
  table.edit(table.currentIndex());
  QVERIFY(!table.findChild<QLineEdit*>("InPlaceEditor"));
  // The macro runs the event loop and tries again until the condition holds or its time is up, so
  // the panel may open after edit has returned. The dialog is tested for null first because it may
  // not exist at the first tries.
  QTRY_VERIFY(harness.FrontDialog() && harness.FrontDialog()->isVisible());
  QVERIFY(harness.Controller().Session().IsCommandRunning());
}

// ---- Copy and paste ----

void ParameterTable::threeCopiedRowsReadBack() {
  // Copies three rows and reads the clipboard back with the parser a paste would need: fields
  // split by tabs, with a header before the rows.
  StudioHarness harness("table.zmodel.json");
  SelectRows(harness, {"Bracket/Length", "Bracket/Width", "Bracket/Sheet"}, ParameterTableModel::IdColumn);
  Action(harness, "actionCopyRows")->trigger();

  const ReadTable read = ReadDelimited(QApplication::clipboard()->text().toStdString(), '\t');
  QVERIFY2(read.Ok(), read.error.English().c_str());
  // The header and the three rows copied.
  QCOMPARE(read.rows.size(), std::size_t(4));
  QCOMPARE(read.rows[0], ClipboardHeader());
  // A tolerance begins as a formula does: it is guarded, and a paste takes the guard off.
  QCOMPARE(read.rows[1],
           (TextRow{"Length", "Length", "120 mm", "Overall length", "[50 mm, 250 mm]", "'-0.5 / 0.5 mm"}));
  // Width has neither a description nor limits. Their fields are written empty and not left out,
  // so the tolerance stays in the sixth column.
  QCOMPARE(read.rows[2], (TextRow{"Width", "Width", "40 mm", "", "", "'-1 / 1 %"}));
  // The value pasted back is the very number stored, not the one shown.
  QCOMPARE(read.rows[3][2], std::string("1.2345678912 mm"));
  // The text is given back to the module's own reader, which takes the unit into account:
  // 1.2345678912 mm becomes 0.0012345678912 in metres. Comparing doubles allows a relative
  // difference of about 1e-12, fine enough to notice a value cut to the decimals shown.
  double number = 0.0;
  QVERIFY(QORCkeValueServices::IsNumerical(QORUnicodeString(read.rows[3][2]), number));
  QCOMPARE(number, 0.0012345678912);
}

// Pastes three values onto three selected rows, the first of which the module refuses. The other
// two must still be applied, and one undo must take both back.
void ParameterTable::aPastedColumnIsOneStepWithItsRefusals() {
  StudioHarness harness("table.zmodel.json");
  // A column of a spreadsheet: one value a row, no header; Length's is above its upper limit.
  QApplication::clipboard()->setText("400\r\n45\r\n30\r\n");
  // The lines go to the selected rows from top to bottom: 400 to Length, 45 to Width, 30 to Angle.
  // The column given here is the one the values are pasted into.
  SelectRows(harness, {"Bracket/Length", "Bracket/Width", "Bracket/Angle"}, ParameterTableModel::ValueColumn);
  Action(harness, "actionPasteRows")->trigger();

  // The refused value leaves Length at its 120 mm.
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.12);
  QCOMPARE(harness.ParameterValue("Bracket/Width"), 0.045);
  // Typed as 30 degrees and stored in radians. The result of a conversion is compared with a
  // margin, as its last digits may differ.
  QVERIFY(std::fabs(harness.ParameterValue("Bracket/Angle") - 30 * kPi / 180) < 1e-12);
  QVERIFY(!harness.Controller().Session().IsCommandRunning());
  // The refusal is told once, in the summary, with the module's reason.
  QCOMPARE(harness.Warnings().size(), 0);
  const std::vector<RecordingPresenter::Shown>& shown = harness.Presenter().GetShown();
  // One box for the whole paste, however many rows were refused.
  QCOMPARE(shown.size(), std::size_t(1));
  // Rows are counted from 1 within the pasted text, which has no header here, so the 400 is on row
  // 1.
  QVERIFY2(shown.front().text.contains("Row 1, Length value"), qPrintable(shown.front().text));
  QVERIFY2(shown.front().text.contains("1 refused"), qPrintable(shown.front().text));
  // The rows pasted on stay selected.
  QCOMPARE(harness.Window().Table().selectionModel()->selectedRows().size(), 3);
  // One undo step for the whole paste.
  QCOMPARE(harness.Controller().History().UndoLabel(), std::string("Paste"));
  QVERIFY(harness.Controller().Undo());
  QVERIFY(!harness.Controller().CanUndo());
  QCOMPARE(harness.ParameterValue("Bracket/Width"), 0.04);
  // Angle was at 90 degrees before the paste, which is kPi / 2.
  QVERIFY(std::fabs(harness.ParameterValue("Bracket/Angle") - kPi / 2) < 1e-12);
}

// ---- Exchange with a spreadsheet ----

void ParameterTable::exportThenImportChangesNothing() {
  // Exports the model and imports the same file untouched. Any loss in the written numbers or
  // texts would show up as a change.
  StudioHarness harness("table.zmodel.json");
  const std::string before = harness.Controller().Session().ModelText();
  const QString file = QDir(harness.Folder()).filePath("parameters.csv");
  QString error;
  QVERIFY2(harness.Window().TableActions().ExportTo(file, false, error), qPrintable(error));
  QVERIFY(ReadFile(file).startsWith(QString::fromUtf8("\xEF\xBB\xBFpath,id,title,value,unit,role,description")));

  // The answer is set before the import, which asks during the call. It is yes, so that a change
  // found by mistake would be applied and show in the model's text.
  harness.Presenter().SetConfirmAnswer(true);
  // False here means that nothing was applied. The empty error on the next line tells this from an
  // import that failed.
  QVERIFY(!harness.Window().TableActions().ImportFrom(file, error));
  QVERIFY2(error.isEmpty(), qPrintable(error));
  QCOMPARE(harness.Controller().Session().ModelText(), before);
  QVERIFY(!harness.Controller().CanUndo());
  // Every row was unchanged: nothing was even previewed.
  QVERIFY(harness.Presenter().ConfirmedRows().empty());
  QVERIFY(harness.Controller().GetStatus().contains("changes nothing"));
}

void ParameterTable::anImportPreviewsTheModulesRefusals_data() {
  QTest::addColumn<bool>("confirmed");
  QTest::newRow("applied") << true;
  QTest::newRow("cancelled") << false;
}

// Alters an exported file in three places and imports it. The preview must list each change with
// the module's verdict, and the answer then decides whether the accepted ones are applied as one
// undo step or the model is left as it was.
void ParameterTable::anImportPreviewsTheModulesRefusals() {
  QFETCH(bool, confirmed);
  StudioHarness harness("table.zmodel.json");
  const std::string before = harness.Controller().Session().ModelText();
  const QString file = QDir(harness.Folder()).filePath("parameters.csv");
  QString error;
  QVERIFY(harness.Window().TableActions().ExportTo(file, false, error));
  QString text = ReadFile(file);
  // The text replaced begins with the path, so no other row can match. Were the export to write it
  // differently, nothing would be replaced and the count of preview rows would tell.
  text.replace("Bracket/Length,Length,Length,120 mm", "Bracket/Length,Length,Length,400 mm");
  text.replace("Bracket/Width,Width,Width,40 mm", "Bracket/Width,Width,Plate width,50 mm");
  // The added line has four fields where the header has seven, and a path the model does not have.
  WriteFile(file, text + "Bracket/Nothing,Nothing,,1\r\n");

  harness.Presenter().SetConfirmAnswer(confirmed);
  QCOMPARE(harness.Window().TableActions().ImportFrom(file, error), confirmed);
  const std::vector<QStringList>& preview = harness.Presenter().ConfirmedRows();
  // One row for each field that differs (Length's value, Width's value and title) and one for the
  // unknown path. Parameters left as exported are not listed.
  QCOMPARE(preview.size(), std::size_t(4));
  QCOMPARE(preview[0].mid(0, 5), (QStringList{"2", "Bracket/Length", "value", "120 mm", "400 mm"}));
  // The module's own warning, asked of it before anything is applied.
  QVERIFY2(preview[0][5].startsWith("refused: ") && preview[0][5].size() > 20, qPrintable(preview[0][5]));
  QCOMPARE(preview[1], (QStringList{"3", "Bracket/Width", "value", "40 mm", "50 mm", "changes"}));
  QCOMPARE(preview[2], (QStringList{"3", "Bracket/Width", "title", "Width", "Plate width", "changes"}));
  QCOMPARE(preview[3][1], QString("Bracket/Nothing"));
  QVERIFY(preview[3][5].startsWith("refused: no parameter"));
  // The checks on the preview above hold for both answers, and the rest depends on the answer
  // given.
  if (!confirmed) {
    // The trial that asked the module is taken back, journal and history untouched.
    QCOMPARE(harness.Controller().Session().ModelText(), before);
    QVERIFY(!harness.Controller().CanUndo());
    return;
  }
  QCOMPARE(harness.ParameterValue("Bracket/Width"), 0.05);
  QCOMPARE(harness.ParameterField("Bracket/Width", "title"), std::string("\"Plate width\""));
  // The refused change is left out while the others are applied, so Length keeps its 120 mm.
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.12);
  QVERIFY(harness.Controller().Undo());
  QVERIFY(!harness.Controller().CanUndo());
  // The whole text is compared and not just the fields edited, so a single undo has to restore the
  // title and the value together.
  QCOMPARE(harness.Controller().Session().ModelText(), before);
}

// Exports a parameter whose texts a spreadsheet would take for a formula or a number, and looks at
// the raw fields before any guard is taken off.
void ParameterTable::exportedTextsAreGuardedAgainstFormulas() {
  StudioHarness harness("table.zmodel.json");
  const QString file = QDir(harness.Folder()).filePath("parameters.csv");
  QString error;
  QVERIFY(harness.Window().TableActions().ExportTo(file, false, error));
  const ReadTable read = ReadDelimited(ReadFile(file).toStdString(), ',');
  QVERIFY(read.Ok());
  // Points into read.rows, which stays unchanged until the end of the test, so the pointer remains
  // valid.
  const TextRow* note = nullptr;
  for (const TextRow& row : read.rows) {
    if (row[0] == "Bracket/Note") note = &row;
  }
  QVERIFY(note);
  // A title a spreadsheet would run, and a text that looks like a negative number, are texts.
  QCOMPARE((*note)[2], std::string("'=HYPERLINK(\"x\")"));
  // The same characters in a numeric parameter would be a number. Here they are the text of a
  // note, and the apostrophe keeps a spreadsheet from turning them into one.
  QCOMPARE((*note)[3], std::string("'-5"));
  // Numbers are written as numbers: their read-back stays exact.
  QCOMPARE(read.rows[1][3], std::string("120 mm"));
  // A text that starts with its own apostrophe must come back with it, as the guard uses the same
  // character.
  QCOMPARE(UnguardFormula(GuardFormula("'quoted")), std::string("'quoted"));
  QCOMPARE(UnguardFormula(GuardFormula("@cmd")), std::string("@cmd"));
  // This apostrophe stands before an ordinary letter, so it belongs to the text and is not taken
  // for a guard.
  QCOMPARE(UnguardFormula("'plain"), std::string("'plain"));
}

void ParameterTable::delimitedTextReadsWhatSpreadsheetsWrite_data() {
  QTest::addColumn<QString>("text");
  // This notation keeps the expected rows on one line, and for that the sample texts must hold
  // neither of the two separators themselves.
  QTest::addColumn<QString>("rows"); // fields joined by |, rows by /
  QTest::addColumn<QString>("error");
  QTest::newRow("CRLF records") << "a,b\r\nc,d\r\n"
                                << "a|b/c|d"
                                << "";
  QTest::newRow("a last record without a line end") << "a,b\nc"
                                                    << "a|b/c"
                                                    << "";
  QTest::newRow("a byte order mark") << "\xEF\xBB\xBFpath\n"
                                     << "path"
                                     << "";
  // Read as a field that begins with the mark, which must be written so that it is not taken for
  // the mark again.
  QTest::newRow("a second byte order mark") << "\xEF\xBB\xBF\xEF\xBB\xBFpath,b\n"
                                            << "\xEF\xBB\xBFpath|b"
                                            << "";
  // Inside quotes a doubled quote stands for one, and the comma and the line break are plain
  // characters. The first field is therefore a,"b" followed by a line break and c, and the second
  // is d.
  QTest::newRow("quotes, a comma and a line break inside") << "\"a,\"\"b\"\"\nc\",d\n"
                                                           << "a,\"b\"\nc|d"
                                                           << "";
  // A comma alone separates two empty fields, and these show as a single bar once joined.
  QTest::newRow("empty fields") << ",\n"
                                << "|"
                                << "";
  // A quote opens a quoted field at the start of that field alone. After the 5 it is a character
  // like the others.
  QTest::newRow("a quote inside an unquoted field") << "5\"x\n"
                                                    << "5\"x"
                                                    << "";
  // The error names the line where the quote was opened. The row read before it is not handed out,
  // so a caller does not get half a table.
  QTest::newRow("a quote left open") << "a\n\"b\n"
                                     << ""
                                     << "line 2: a quoted field is never closed";
  QTest::newRow("text after a closing quote") << "\"a\"b\n"
                                              << ""
                                              << "line 1: text after a closing quote";
}

// Reads the text, compares rows and error with the expected ones, and for a text that was read
// writes the rows out and reads them again.
void ParameterTable::delimitedTextReadsWhatSpreadsheetsWrite() {
  QFETCH(QString, text);
  QFETCH(QString, rows);
  QFETCH(QString, error);
  const ReadTable read = ReadDelimited(text.toStdString(), ',');
  // The error text is empty when reading succeeded, so one comparison serves both kinds of data
  // rows.
  QCOMPARE(QString::fromStdString(read.error.English()), error);
  QStringList shown;
  for (const TextRow& row : read.rows) {
    QStringList fields;
    for (const std::string& field : row)
      fields << QString::fromStdString(field);
    shown << fields.join('|');
  }
  QCOMPARE(shown.join('/'), rows);
  // After an error there are no rows to write back.
  if (!read.Ok()) return;
  // What is written reads back as it was.
  QCOMPARE(ReadDelimited(WriteDelimited(read.rows, ','), ',').rows, read.rows);
}

// ---- Journals as regression tests ----

void ParameterTable::aJournalWithChecksFailsWhenTheModuleBehavesOtherwise() {
  // Checked first, because a missing runner would otherwise show up as a mere -1 further down.
  QVERIFY2(QFileInfo::exists(ZUNDREL_RUNNER_PROGRAM), "the zundrel runner is not built");
  StudioHarness harness("table.zmodel.json");
  const QString journal = QDir(harness.Folder()).filePath("checked.zjl");
  // In this mode the recorder adds expect lines after a change, and these make the journal fail on
  // replay when the module gives another result.
  QVERIFY(harness.Window().Recording().Start(journal, RecordedChecks::AfterEachChange));
  QVERIFY(EditCell(harness, "Bracket/Length", ParameterTableModel::ValueColumn, "150"));
  QVERIFY(EditCell(harness, "Bracket/Width", ParameterTableModel::TitleColumn, "Plate width"));
  harness.Window().Recording().Stop();
  const QString recorded = ReadFile(journal);
  // The fields that changed, and only those.
  QVERIFY2(recorded.contains("ok\nexpect param Bracket/Length value 0.15\n"), qPrintable(recorded));
  QVERIFY2(recorded.contains("expect param Bracket/Width title \"Plate width\"\n"), qPrintable(recorded));
  // The edit of Length changed its value alone, so no check may be written for its title.
  QVERIFY2(!recorded.contains("expect param Bracket/Length title"), qPrintable(recorded));

  QString output;
  // The replay on the recorded model has to pass first. Otherwise the failure expected below would
  // say nothing about the limit.
  QCOMPARE(RunReplay(journal, output), 0);
  // The same journal on a model whose upper limit is lower: the module refuses 150 mm now.
  const QString model = QDir(harness.Folder()).filePath("checked.1.zmodel.json");
  QString text = ReadFile(model);
  // The replacement below does nothing if the text is absent, and the second replay would then
  // pass. This check makes that case plain.
  QVERIFY(text.contains("\"value\": 0.25"));
  // 0.25 is Length's upper limit of 250 mm. At 0.14 the starting value of 120 mm is still allowed,
  // but the 150 mm typed in the journal is not.
  WriteFile(model, text.replace("\"value\": 0.25", "\"value\": 0.14"));
  QCOMPARE(RunReplay(journal, output), 1);
  // The output has to name the check that failed, so that a reader of the log can find the
  // parameter and the value it should have had.
  QVERIFY2(output.contains("expect param Bracket/Length value 0.15"), qPrintable(output));
}

// Runs a journal of three lines by hand. Each line is announced in the status bar before it runs,
// and the journal pane shows its lines with their numbers.
void ParameterTable::aStepByStepReplayShowsTheLineToCome() {
  StudioHarness harness("table.zmodel.json");
  const QString journal = QDir(harness.Folder()).filePath("steps.zjl");
  WriteFile(journal, "model table.zmodel.json\nselect Bracket/Length\nexpect param Bracket/Length value 0.12\n");
  QVERIFY(harness.Window().Replay().Start(journal, JournalReplay::StepByStep));
  QCOMPARE(harness.Window().statusBar()->currentMessage(), QString("Next, line 1: model table.zmodel.json"));
  // Nothing runs on its own.
  QTest::qWait(50);
  QVERIFY(harness.Window().Replay().IsReplaying());
  QVERIFY(Action(harness, "actionNextStep")->isEnabled());
  Action(harness, "actionNextStep")->trigger();
  QCOMPARE(harness.Window().statusBar()->currentMessage(), QString("Next, line 2: select Bracket/Length"));
  auto* pane = harness.Window().findChild<QPlainTextEdit*>("JournalPane");
  QVERIFY(pane->toPlainText().contains("1: model table.zmodel.json"));
  // Two lines are left, and the third turn is a spare. With this bound a replay that does not end
  // fails the check below and does not hang the test.
  for (int step = 0; step < 3 && harness.Window().Replay().IsReplaying(); ++step)
    harness.Window().Replay().NextStep();
  QVERIFY(!harness.Window().Replay().IsReplaying());
  QCOMPARE(harness.Window().Replay().LastStatus(), 0);
}

// ---- The whole parameter ----

void ParameterTable::theTableShowsTheWholeParameter() {
  StudioHarness harness("table.zmodel.json");
  const QString tip = Cell(harness, "Bracket/Length", ParameterTableModel::IdColumn).data(Qt::ToolTipRole).toString();
  QVERIFY2(tip.startsWith("Length of the bracket\nBracket/Length (LengthParameter)"), qPrintable(tip));
  // The marker after the value gives the number of authorized values, three here.
  QCOMPARE(CellText(harness, "Bracket/Material", ParameterTableModel::ValueColumn), QString::fromUtf8("Steel  ▾3"));
  QVERIFY(Cell(harness, "Bracket/Material", ParameterTableModel::ValueColumn)
              .data(Qt::ToolTipRole)
              .toString()
              .contains("One of the authorized values (3)"));
  // The marker is no part of the value an editor starts from.
  QCOMPARE(Cell(harness, "Bracket/Material", ParameterTableModel::ValueColumn).data(Qt::EditRole).toString(),
           QString("Steel"));
  QCOMPARE(CellText(harness, "Bracket/Length", ParameterTableModel::TolerancesColumn), QString("-0.5 / 0.5 mm"));
  // Both bounds share the unit written at the end, so the lower bound is -0.5 mm.
  QCOMPARE(CellText(harness, "Bracket/Length", ParameterTableModel::PrecisionsColumn), QString("-0.5 / 0.25 mm"));
  QCOMPARE(CellText(harness, "Bracket/Width", ParameterTableModel::TolerancesColumn), QString("-1 / 1 %"));

  // The column chooser, in the View menu and the header's context menu.
  QTableView& table = harness.Window().Table();
  QVERIFY(table.isColumnHidden(ParameterTableModel::DescriptionColumn));
  QMenu* columns = harness.Window().TableActions().ColumnsMenu();
  // Each action of the menu is named after the number of its column, so the name is built from the
  // enumerator and follows it when columns are reordered.
  QAction* description =
      columns->findChild<QAction*>(QStringLiteral("actionColumn%1").arg(int(ParameterTableModel::DescriptionColumn)));
  QVERIFY(description);
  QCOMPARE(description->text(), QString("Description"));
  // The action toggles the column, which was hidden a few lines above, so one trigger brings it
  // into view.
  description->trigger();
  QVERIFY(!table.isColumnHidden(ParameterTableModel::DescriptionColumn));
  // The first column cannot be switched off.
  QVERIFY(!columns->findChild<QAction*>("actionColumn0")->isEnabled());
}

// ---- Help ----

void ParameterTable::helpTooltipsAndMnemonicsSpeakTheUsersLanguage_data() {
  QTest::addColumn<QString>("language");
  QTest::addColumn<QString>("guideWord");
  QTest::addColumn<QString>("tipWord");
  QTest::newRow("English") << "actionEnglish"
                           << "Editing"
                           << "display unit";
  QTest::newRow("French") << "actionFrench"
                          << "Modifier" << QString::fromUtf8("unité d'affichage");
}

// Changes the language, then opens the help and the edit panel and looks for words of that
// language. The panel is opened after the change, so it is built with the new texts.
void ParameterTable::helpTooltipsAndMnemonicsSpeakTheUsersLanguage() {
  QFETCH(QString, language);
  QFETCH(QString, guideWord);
  QFETCH(QString, tipWord);
  StudioHarness harness("table.zmodel.json");
  Action(harness, language.toUtf8().constData())->trigger();
  Action(harness, "actionHelp")->trigger();
  QVERIFY(harness.Window().Help() && harness.Window().Help()->isVisible());
  QVERIFY(harness.Window().Help()->Browser().toPlainText().contains(guideWord));

  harness.SelectParameter("Bracket/Length");
  Action(harness, "actionEdit")->trigger();
  QVERIFY(harness.FrontDialog());
  // Controls are found by object name, which does not change with the language, so one list serves
  // both data rows.
  for (const char* field : {"PlmParamValueEditor", "PlmParamTitleEditor", "MinimalValueChkBox", "DisplayUnitCombo"})
    QVERIFY2(!harness.PanelWidget(field)->toolTip().isEmpty(), field);
  QVERIFY2(harness.PanelWidget("PlmParamValueEditor")->toolTip().contains(tipWord),
           qPrintable(harness.PanelWidget("PlmParamValueEditor")->toolTip()));
  // Every label and box of the panel has its own Alt key.
  QStringList keys;
  // Collects the keys from a property the panel sets on its widgets. A widget without it gives a
  // null character and is skipped. Two widgets with one key would make Alt move between them and
  // not act at once.
  for (QWidget* widget : harness.FrontDialog()->findChildren<QWidget*>()) {
    const QChar key = widget->property("mnemonic").toChar();
    if (key.isNull()) continue;
    QVERIFY2(!keys.contains(key), qPrintable(QStringLiteral("%1 twice").arg(key)));
    keys << key;
  }
  // Without a minimum count the loop would also pass on a panel that had set no keys at all.
  QVERIFY(keys.size() >= 10);
  auto* title = qobject_cast<QLabel*>(harness.PanelWidget("PlmParamTitle"));
  // In a label's text the character after the ampersand is its Alt key. The key does something
  // only when the label has a buddy, the widget that receives the focus.
  QVERIFY(title->text().contains('&'));
  QCOMPARE(title->buddy(), harness.PanelWidget("PlmParamTitleEditor"));
}

// ---- Earlier studio work ----

void ParameterTable::theRunningCommandIsNamedByItsClass() {
  StudioHarness harness("table.zmodel.json");
  harness.SelectParameter("Bracket/Length");
  const StartOutcome outcome = harness.Controller().Edit();
  QCOMPARE(outcome.result, StartResult::Started);
  QCOMPARE(outcome.commandName, std::string("QORPLMParmEditCmd"));
}

// Switches reordering off while the studio runs and expects the move actions to follow without a
// restart.
void ParameterTable::moveFollowsAReorderSwitchChangedMidSession() {
  StudioHarness harness("table.zmodel.json");
  harness.SelectParameter("Bracket/Angle");
  QVERIFY(Action(harness, "actionMoveUp")->isEnabled());
  // Another parameter is selected in between, so that going back to Angle is a change of selection
  // and the state of the actions is worked out again.
  harness.SelectParameter("Bracket/Width");
  // This is a copy. The change takes effect when it is handed back through SetSettings.
  qor::SessionSettings settings = harness.Controller().Session().GetSettings();
  settings.parameterReorder = false;
  harness.Controller().Session().SetSettings(settings);
  harness.SelectParameter("Bracket/Angle");
  // Asked afresh, as the reorder command asks: the switch now leaves every parameter out.
  QVERIFY(!Action(harness, "actionMoveUp")->isEnabled());
  QVERIFY(!Action(harness, "actionMoveDown")->isEnabled());
}

void ParameterTable::theTableAndThePanelShowTheSameNumbers_data() {
  QTest::addColumn<QString>("path");
  // The line of the unit in the panel's list, which the rows below give as 1 for metres and 2 for
  // centimetres.
  QTest::addColumn<int>("unitLine"); // -1: the unit stays
  QTest::addColumn<QString>("unit");
  QTest::newRow("more decimals than the read/write decimals") << "Bracket/Sheet" << -1 << "mm";
  QTest::newRow("after a change to metres") << "Bracket/Sheet" << 1 << "m";
  QTest::newRow("a round value after a change to centimetres") << "Bracket/Length" << 2 << "cm";
}

// Opens the panel, changes the unit where asked, notes the text of the value and closes with OK.
// The cell must then show that same text followed by the unit.
void ParameterTable::theTableAndThePanelShowTheSameNumbers() {
  QFETCH(QString, path);
  QFETCH(int, unitLine);
  QFETCH(QString, unit);
  StudioHarness harness("table.zmodel.json");
  harness.SelectParameter(path.toStdString());
  Action(harness, "actionEdit")->trigger();
  QVERIFY(harness.FrontDialog());
  if (unitLine >= 0) {
    auto* units = qobject_cast<QComboBox*>(harness.PanelWidget("DisplayUnitCombo"));
    QVERIFY(units);
    units->setCurrentIndex(unitLine);
    // Qt emits this signal when a user picks a line but not on setCurrentIndex, so the test emits
    // it to have the panel react as it does to a choice.
    emit units->activated(unitLine);
  }
  // Read before OK is pressed, since the panel and its editor go away with the command.
  const QString panel = harness.PanelEditor("PlmParamValueEditor")->text();
  auto* buttons = harness.FrontDialog()->findChild<QDialogButtonBox*>();
  QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  QVERIFY(!harness.Controller().Session().IsCommandRunning());
  QCOMPARE(CellText(harness, path.toStdString(), ParameterTableModel::ValueColumn), panel + " " + unit);
}

void ParameterTable::aCellEditKeepsTheIdColumnInView() {
  // A window narrower than the table, its ids in view on the left and the value being edited
  // beside them: the edit leaves the table where the user had it.
  StudioHarness harness("table.zmodel.json");
  harness.Window().resize(440, 480);
  QApplication::processEvents();
  QTableView& table = harness.Window().Table();
  // If the whole table fitted, the scroll bar could not move and the last check would pass
  // whatever the edit did.
  QVERIFY2(table.horizontalScrollBar()->maximum() > 0, "the table is wider than its view");
  SelectRows(harness, {"Bracket/Sheet"}, ParameterTableModel::ValueColumn);
  // Selecting the value cell may itself scroll the table, so the starting position is set after
  // the selection and before the edit.
  table.horizontalScrollBar()->setValue(0);
  QVERIFY(EditCell(harness, "Bracket/Sheet", ParameterTableModel::ValueColumn, "2"));
  QCOMPARE(harness.ParameterValue("Bracket/Sheet"), 0.002);
  // Lets any scrolling that was put off until the event loop take place before the position is
  // read.
  QApplication::processEvents();
  QCOMPARE(table.horizontalScrollBar()->value(), 0);
}

// Supplies main, which creates the application object widgets need and runs the slots of the
// class. The include after it is required because a class with Q_OBJECT in a source file has its
// generated code in that .moc file.
QTEST_MAIN(ParameterTable)
#include "tst_ParameterTable.moc"
