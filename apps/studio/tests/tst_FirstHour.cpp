// What an engineer trips over in the first hour with the studio: commands on the row the user is
// on, a replayed journal's model left alone, every text in the chosen language, refused entries
// that say what their field expects, reorder feedback in words, rows that follow their parameter,
// and a window laid out for long tables and panels of every type.
#include "ParameterTableModel.h"
#include "ProductTreeModel.h"
#include "StudioTestSupport.h"

#include "Platform/UiModel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace studio;
using namespace studio::test;

namespace {

// Drives the window through actions and key presses and checks what a person would then see in the
// table, the tree, the status bar and the panels. Each test works on its own StudioHarness, so the
// tests share no model or window and can run in any order after initTestCase. The helpers here
// find an action by its object name, type into an editor, write large models and read cell texts.
// A panel opened by an action keeps its command running until it is accepted or ended, so the
// tests look at the panel in between.
QAction* Action(StudioHarness& harness, const char* name) {
  return harness.Window().findChild<QAction*>(name);
}

void TypeInto(QLineEdit& editor, const QString& text) {
  editor.setFocus();
  editor.selectAll();
  // The old text is removed by a key press as well, so the editor sees the same edits as from a
  // person, and empty text leaves the field cleared. A key that the editor's validator refuses
  // would be missing from the result.
  QTest::keyClick(&editor, Qt::Key_Backspace);
  QTest::keyClicks(&editor, text);
}

/// A model of `count` Real parameters at the root; the one at `longAt` holds a long text value.
QString WriteManyRows(const QString& folder, int count, int longAt) {
  QString parameters;
  for (int index = 0; index < count; ++index) {
    // The comma goes before every entry but the first, so the list stays valid JSON wherever the
    // long row falls.
    if (index > 0) parameters += ',';
    // With -1 the index never matches and every row is a number.
    if (index == longAt) {
      parameters += QStringLiteral(R"({"id": "Long", "type": "StringParameter", "title": "Long", "value": "%1"})")
                        .arg(QStringLiteral("Steel, brushed, with a protective coat of clear lacquer"));
      // The long row takes the place of a number and the numbering goes on past it: for 1900,
      // P1899 is followed by Long and then P1901, and the count of rows stays the same.
      continue;
    }
    // One argument fills every %1, so row 7 becomes P7, titled P7, with the value 7.
    parameters += QStringLiteral(R"({"id": "P%1", "type": "RealParameter", "title": "P%1", "value": %1})").arg(index);
  }
  QString file = QDir(folder).filePath("many.zmodel.json");
  QFile out(file);
  if (out.open(QIODevice::WriteOnly)) {
    out.write(QStringLiteral(R"({"format": "zundrel-model", "version": 1, "root": {"id": "Bracket",
      "title": "Bracket", "parameters": [%1]}})")
                  .arg(parameters)
                  .toUtf8());
  }
  return file;
}

QString TableText(StudioHarness& harness, const std::string& path, int column) {
  // The row and the text both come from the source model, so the answer does not depend on what
  // the view filters or has scrolled to.
  int row = harness.Window().TableModel().RowOf(path);
  return harness.Window().TableModel().index(row, column).data().toString();
}

QString TreeText(StudioHarness& harness, const std::string& path) {
  return harness.Window()
      .Tree()
      .model()
      ->data(static_cast<ProductTreeModel*>(harness.Window().Tree().model())->IndexOfPath(path))
      .toString();
}

} // namespace

// QtTest pairs a test with its data slot by the suffix _data, so the two have to be renamed
// together.
class FirstHour : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void enterAndF2OpenTheRowTheUserIsOn_data();
  void enterAndF2OpenTheRowTheUserIsOn();
  void aReplayedJournalsModelIsACopyThatSaveDoesNotTouch();
  void aLanguageSwitchRefreshesEveryText();
  void aRefusedEntryIsMarkedAndSaysWhatItsFieldExpects_data();
  void aRefusedEntryIsMarkedAndSaysWhatItsFieldExpects();
  void moveIsOfferedWhereTheReorderExtensionAllowsIt_data();
  void moveIsOfferedWhereTheReorderExtensionAllowsIt();
  void theStatusBarSaysWhatChanged_data();
  void theStatusBarSaysWhatChanged();
  void rowsFollowTheirParameterThroughUndoRedoAndSort();
  void frenchReachesQtsButtonsUnitNamesAndTheMenus();
  void longTablesKeepOneLineRowsAndUnwrappedValues();
  void toolbarIconsSayWhatTheyDo_data();
  void toolbarIconsSayWhatTheyDo();
  void panelsAreLaidOutAlikeForEveryType();
};

void FirstHour::initTestCase() {
  STUDIO_REQUIRE_PLATFORM();
}

// ---- Broken ----

void FirstHour::enterAndF2OpenTheRowTheUserIsOn_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<bool>("manyRows");
  QTest::addColumn<QString>("expectedTitle");
  // Two steps down from Length, row 0, end on row 2, the parameter Angle, whose title is "Bend
  // angle".
  QTest::newRow("Ctrl+Down twice, Enter") << "enter" << false << "Bend angle";
  QTest::newRow("Ctrl+Down twice, F2") << "f2" << false << "Bend angle";
  // The numbering starts at P0, so the last of 2,000 rows is P1999.
  QTest::newRow("Ctrl+End in 2,000 rows, Enter") << "enter" << true << "P1999";
}

void FirstHour::enterAndF2OpenTheRowTheUserIsOn() {
  QFETCH(QString, key);
  QFETCH(bool, manyRows);
  QFETCH(QString, expectedTitle);
  // The folder is declared before the harness, so the generated file is still there when the
  // harness copies it.
  QTemporaryDir source;
  StudioHarness harness(manyRows ? WriteManyRows(source.path(), 2000, -1) : QStringLiteral("bracket.zmodel.json"));
  harness.SelectParameter(manyRows ? "Bracket/P0" : "Bracket/Length");
  QTableView& table = harness.Window().Table();
  // Shortcuts are looked up through the active window, as a person's key press goes.
  if (key == "f2") QVERIFY(QTest::qWaitForWindowActive(&harness.Window(), 20000));
  table.setFocus();
  if (manyRows) {
    QTest::keyClick(&table, Qt::Key_End, Qt::ControlModifier);
  } else {
    // In Qt's extended selection, Ctrl with an arrow moves the current cell and leaves the
    // selection behind. The selected row can then differ from the row the user is on, and the
    // command has to take the latter.
    QTest::keyClick(&table, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(&table, Qt::Key_Down, Qt::ControlModifier);
  }
  if (key == "enter") {
    QTest::keyClick(&table, Qt::Key_Return);
  } else {
    // F2 goes to the native window rather than to the table, so that it travels the way of a
    // shortcut; Enter above is sent to the table itself.
    QTest::keyClick(harness.Window().windowHandle(), Qt::Key_F2);
  }
  // The panel is still open, so its command counts as running. The title in the panel then tells
  // which row was taken.
  QVERIFY(harness.Controller().Session().IsCommandRunning());
  QLineEdit* title = harness.PanelEditor("PlmParamTitleEditor");
  QVERIFY(title);
  QCOMPARE(title->text(), expectedTitle);
}

void FirstHour::aReplayedJournalsModelIsACopyThatSaveDoesNotTouch() {
  StudioHarness harness;
  QFile model(harness.ModelFile());
  QVERIFY(model.open(QIODevice::ReadOnly));
  // The bytes are kept for the comparison at the end; any write to the journal's model would show
  // there.
  const QByteArray before = model.readAll();
  model.close();
  QString journal = QDir(harness.Folder()).filePath("session.zjl");
  QFile out(journal);
  QVERIFY(out.open(QIODevice::WriteOnly));
  // The model is named without a folder, and the journal is written next to it. The reorder line
  // swaps Length and Width, so the replayed product really differs from the file.
  out.write(
      "model bracket.zmodel.json\nselect Bracket/Width\nreorder order Width Length Angle Material Holes Painted\n");
  // Closing flushes the text to the disk, so that the replay reads the whole journal.
  out.close();
  QVERIFY(harness.Window().Replay().Start(journal, 0));
  // The replay goes on after Start returns, so the test keeps processing events until it has
  // finished.
  QTRY_VERIFY_WITH_TIMEOUT(!harness.Window().Replay().IsReplaying(), 20000);
  QCOMPARE(harness.Window().Replay().LastStatus(), 0);

  QVERIFY2(harness.Window().windowTitle().startsWith("Copy of bracket.zmodel.json"),
           qPrintable(harness.Window().windowTitle()));
  // Without a file of its own the session has nothing to overwrite, which is what makes Save ask.
  QVERIFY(harness.Controller().Session().GetFile().empty());
  // The user moves a row and saves: Save asks for a file, and the journal's model stays.
  harness.SelectParameter("Bracket/Angle");
  Action(harness, "actionMoveUp")->trigger();
  const QString elsewhere = QDir(harness.Folder()).filePath("mine.zmodel.json");
  // The answer has to be in place before SaveFile, since the recording presenter shows no dialog
  // in which it could be given later.
  harness.Presenter().SetSaveFile(elsewhere);
  QVERIFY(harness.Window().SaveFile());
  QCOMPARE(harness.Presenter().FileQuestionCount(), 1);
  QVERIFY(model.open(QIODevice::ReadOnly));
  // The model is read again byte by byte: neither the replay nor the save may have touched it.
  QCOMPARE(model.readAll(), before);
  QVERIFY(QFile::exists(elsewhere));
  QVERIFY(harness.Window().windowTitle().startsWith("mine.zmodel.json"));
}

void FirstHour::aLanguageSwitchRefreshesEveryText() {
  StudioHarness harness;
  harness.SelectParameter("Bracket/Painted");
  // A yes-or-no value makes a good probe, because its text depends on the language while the
  // stored value stays the same.
  QCOMPARE(TableText(harness, "Bracket/Painted", ParameterTableModel::ValueColumn), QString("true"));
  Action(harness, "actionFrench")->trigger();
  QCOMPARE(TableText(harness, "Bracket/Painted", ParameterTableModel::ValueColumn), QString("vrai"));
  // The tree builds its own text from title and value, so it has to be refreshed apart from the
  // table.
  QVERIFY2(TreeText(harness, "Bracket/Painted").endsWith("= vrai"), qPrintable(TreeText(harness, "Bracket/Painted")));
  QCOMPARE(harness.Window().TableModel().headerData(ParameterTableModel::TitleColumn, Qt::Horizontal).toString(),
           QString("Titre"));
  // Switching back shows that the texts follow the language each time, and not just on the first
  // change.
  Action(harness, "actionEnglish")->trigger();
  QCOMPARE(TableText(harness, "Bracket/Painted", ParameterTableModel::ValueColumn), QString("true"));
  QVERIFY(TreeText(harness, "Bracket/Painted").endsWith("= true"));
}

// ---- Confusing ----

void FirstHour::aRefusedEntryIsMarkedAndSaysWhatItsFieldExpects_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("expected");
  QTest::newRow("letters in a length") << "Bracket/Length"
                                       << "abc"
                                       << "en"
                                       << "a length: a number, optionally with a unit such as 12.5 mm";
  // "6.5" is made of characters that a number may have, yet it is no integer, so this case covers
  // an entry with the wrong kind of number.
  QTest::newRow("a fraction in an integer") << "Bracket/Holes"
                                            << "6.5"
                                            << "en"
                                            << "an integer: digits with an optional sign";
  // The expected text is the beginning of the hint; the test looks for it anywhere in the label.
  QTest::newRow("in French") << "Bracket/Length"
                             << "abc"
                             << "fr" << QString::fromUtf8("une longueur : un nombre");
}

void FirstHour::aRefusedEntryIsMarkedAndSaysWhatItsFieldExpects() {
  QFETCH(QString, path);
  QFETCH(QString, typed);
  QFETCH(QString, locale);
  QFETCH(QString, expected);
  StudioHarness harness;
  // The language is changed before the panel opens, so the panel is built in French.
  if (locale == "fr") Action(harness, "actionFrench")->trigger();
  harness.SelectParameter(path.toStdString());
  Action(harness, "actionEdit")->trigger();
  QLineEdit* value = harness.PanelEditor("PlmParamValueEditor");
  QVERIFY(value);
  TypeInto(*value, typed);
  // All of the text must have got past the typing rule. The refusal under test happens when
  // editing ends, not at a key press.
  QCOMPARE(value->text(), typed);
  // Leaving the field ends its editing (the offscreen platform moves no focus between windows).
  emit value->editingFinished();

  QVERIFY(!harness.Warnings().isEmpty());
  // A refused entry must not end the command: the panel stays open for the user to correct it.
  QVERIFY(harness.Controller().Session().IsCommandRunning());
  QVERIFY(value->property("refused").toBool());
  // The label is found by the editor's name with "Hint" added, so renaming the editor changes this
  // name as well.
  auto* hint = harness.FrontDialog()->findChild<QLabel*>("PlmParamValueEditorHint");
  QVERIFY(hint);
  // isVisibleTo asks whether the label would show with its dialog, so the answer does not depend
  // on whether the dialog itself is on screen.
  QVERIFY(hint->isVisibleTo(harness.FrontDialog()));
  QVERIFY2(hint->text().contains(expected), qPrintable(hint->text()));
  // The hint repeats the refused text besides saying what is expected, so the user can see which
  // entry it means.
  QVERIFY2(hint->text().contains(typed), qPrintable(hint->text()));
  // QWidget::focusWidget remembers the dialog's focus child even while the window is inactive, so
  // this holds on a platform without window activation.
  QCOMPARE(harness.FrontDialog()->focusWidget(), value);

  // Typing again clears the mark.
  QTest::keyClick(value, Qt::Key_Backspace);
  // A single Backspace must be enough, although the shortened text, "ab" from "abc", is still no
  // valid entry: the mark goes on editing, not on a correct value.
  QVERIFY(!value->property("refused").toBool());
  QVERIFY(!hint->isVisibleTo(harness.FrontDialog()));
}

void FirstHour::moveIsOfferedWhereTheReorderExtensionAllowsIt_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<bool>("up");
  QTest::addColumn<bool>("down");
  // The next row, B, takes no part, yet A can move down: the move goes past B to C, the next one
  // that does.
  QTest::newRow("the first that takes part") << "Bracket/A" << false << true;
  // A computed parameter can be moved in neither direction, though it has neighbours on both
  // sides.
  QTest::newRow("a computed parameter") << "Bracket/B" << false << false;
  QTest::newRow("between two that take part") << "Bracket/C" << true << true;
  QTest::newRow("the last") << "Bracket/D" << true << false;
}

void FirstHour::moveIsOfferedWhereTheReorderExtensionAllowsIt() {
  QFETCH(QString, path);
  QFETCH(bool, up);
  QFETCH(bool, down);
  StudioHarness harness(QStringLiteral("reorder.zmodel.json"));
  harness.SelectParameter(path.toStdString());
  QCOMPARE(Action(harness, "actionMoveUp")->isEnabled(), up);
  QCOMPARE(Action(harness, "actionMoveDown")->isEnabled(), down);
  // Sorting concerns the whole list, so it stays available in every case, even with the computed
  // parameter selected.
  QVERIFY(Action(harness, "actionSortByTitle")->isEnabled());
}

void FirstHour::theStatusBarSaysWhatChanged_data() {
  QTest::addColumn<QString>("model");
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("status");
  // The unit is not typed: 125 is read in the field's unit, and the status gives both values with
  // "mm".
  QTest::newRow("edit") << "bracket.zmodel.json"
                        << "edit Length 125" << QString::fromUtf8("Length: 120 mm \u2192 125 mm");
  QTest::newRow("move") << "bracket.zmodel.json"
                        << "move Width"
                        << "Moved Width above Length.";
  QTest::newRow("publish") << "bracket.zmodel.json"
                           << "publish Width"
                           << "Published Width as Width.";
  // The model has four parameters, A to D. B is computed and keeps its place, so three are counted
  // and the fourth is explained.
  QTest::newRow("sort, with the one that stays") << "reorder.zmodel.json"
                                                 << "sort A"
                                                 << "Sorted 3 parameters of Bracket by title. B stays in place: a "
                                                    "computed parameter does not take part in reordering.";
}

void FirstHour::theStatusBarSaysWhatChanged() {
  QFETCH(QString, model);
  QFETCH(QString, command);
  QFETCH(QString, status);
  StudioHarness harness(model);
  // The words are the action, the parameter's id and, for an edit, the new value; the id is given
  // without "Bracket/".
  const QStringList words = command.split(' ');
  harness.SelectParameter("Bracket/" + words[1].toStdString());
  if (words[0] == "edit") {
    Action(harness, "actionEdit")->trigger();
    TypeInto(*harness.PanelEditor("PlmParamValueEditor"), words[2]);
    QTest::keyClick(harness.PanelEditor("PlmParamValueEditor"), Qt::Key_Return);
  } else if (words[0] == "move") {
    Action(harness, "actionMoveUp")->trigger();
  } else if (words[0] == "publish") {
    Action(harness, "actionPublish")->trigger();
    QTest::keyClick(harness.PanelEditor("ParamEditor"), Qt::Key_Return);
  } else {
    // Every word other than the three above ends here, so a misspelt command in the data would
    // sort.
    Action(harness, "actionSortByTitle")->trigger();
  }
  // The status is read once the command has ended, since it reports the finished change and not
  // the open panel.
  QVERIFY(!harness.Controller().Session().IsCommandRunning());
  QCOMPARE(harness.Controller().GetStatus(), status);
  QVERIFY(!harness.Controller().GetStatus().contains("writes"));
}

void FirstHour::rowsFollowTheirParameterThroughUndoRedoAndSort() {
  StudioHarness harness;
  QTableView& table = harness.Window().Table();
  harness.SelectParameter("Bracket/Width");
  // The row is looked up anew at every call because each command moves it. The parameter must be
  // current, selected and the one selected row; a leftover second row would make the next command
  // ambiguous.
  auto followed = [&](const std::string& path) {
    const int row = harness.Window().TableModel().RowOf(path);
    return table.currentIndex().row() == row && table.selectionModel()->isRowSelected(row, QModelIndex()) &&
           table.selectionModel()->selectedRows().size() == 1;
  };
  Action(harness, "actionMoveUp")->trigger();
  QVERIFY(followed("Bracket/Width"));
  QCOMPARE(table.currentIndex().row(), 0);
  Action(harness, "actionUndo")->trigger();
  QVERIFY(followed("Bracket/Width"));
  // Undo puts Width back below Length, in row 1, and redo lifts it to row 0 again; the selection
  // has to make both moves.
  QCOMPARE(table.currentIndex().row(), 1);
  Action(harness, "actionRedo")->trigger();
  QVERIFY(followed("Bracket/Width"));
  QCOMPARE(table.currentIndex().row(), 0);
  Action(harness, "actionSortByTitle")->trigger();
  QVERIFY(followed("Bracket/Width"));
  // Width has the last title of six, so it ends in row 5.
  QCOMPARE(table.currentIndex().row(), 5);
}

void FirstHour::frenchReachesQtsButtonsUnitNamesAndTheMenus() {
  StudioHarness harness;
  Action(harness, "actionFrench")->trigger();
  // "Enregistrer" can mean both to save and to record in French. Only Save may use it, or the
  // menus would offer two commands with one name.
  QVERIFY(!Action(harness, "actionRecord")->text().contains("Enregistrer"));
  QVERIFY(Action(harness, "actionSave")->text().contains("Enregistrer"));
  harness.SelectParameter("Bracket/Length");
  Action(harness, "actionEdit")->trigger();
  auto* buttons = harness.FrontDialog()->findChild<QDialogButtonBox*>();
  QVERIFY(buttons);
  // The mnemonic mark is removed before comparing, because it may stand at any letter.
  QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text().remove('&'), QString("Annuler"));
  auto* units = qobject_cast<QComboBox*>(harness.PanelWidget("DisplayUnitCombo"));
  QVERIFY(units);
  QCOMPARE(units->itemText(0), QString::fromUtf8("millimètre (mm)"));
  // The module's own lines stay as the journals read them.
  auto* combo = static_cast<QORVidCtlBaseCombo*>(
      qor::FindWidget(*qor::FrontDialog()->GetApplicativeWidget(), "DisplayUnitCombo"));
  // If the translation reached this line, journals recorded in French would hold other unit names
  // than those recorded in English.
  QCOMPARE(QString::fromStdString(combo->GetLine(0).Utf8()), QString("millimetre (mm)"));
}

// ---- Cosmetic ----

void FirstHour::longTablesKeepOneLineRowsAndUnwrappedValues() {
  QTemporaryDir source;
  // The long value is in row 1900 of 2,000, far below the rows first in view, so its column cannot
  // have been fitted to it at the start.
  StudioHarness harness(WriteManyRows(source.path(), 2000, 1900));
  QTableView& table = harness.Window().Table();
  // The height of one line of text plus 8 pixels leaves room for margins but not for a second
  // line.
  QVERIFY(table.rowHeight(0) <= table.fontMetrics().height() + 8);
  QVERIFY(!table.wordWrap());
  harness.SelectParameter("Bracket/Long");
  QVERIFY(QTest::qWaitForWindowExposed(&harness.Window()));
  // The table lays its rows out in an event of its own after it is shown; until then it has nothing
  // to scroll.
  QTRY_VERIFY_WITH_TIMEOUT(table.verticalScrollBar()->maximum() > 0, 20000);
  // The user scrolls down to the row (an index of the view's own model: the table ignores others).
  table.scrollTo(TableCell(harness, "Bracket/Long", 0), QAbstractItemView::PositionAtCenter);
  // The table must really have scrolled; otherwise the width below would be measured for the wrong
  // rows.
  QVERIFY(table.verticalScrollBar()->value() > 0);
  const int column = ParameterTableModel::ValueColumn;
  // This is the width of the bare text without cell margins, so it is the least the column needs.
  const int needed = table.fontMetrics().horizontalAdvance(TableText(harness, "Bracket/Long", column));
  // Columns widen to the rows in view once the table has scrolled to them.
  QTRY_VERIFY2_WITH_TIMEOUT(table.columnWidth(column) >= needed,
                            qPrintable(QString("%1 < %2").arg(table.columnWidth(column)).arg(needed)), 20000);
}

void FirstHour::toolbarIconsSayWhatTheyDo_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("icon");
  QTest::newRow("edit") << "actionEdit"
                        << "document-edit";
  QTest::newRow("publish") << "actionPublish"
                           << "document-share";
  QTest::newRow("sort") << "actionSortByTitle"
                        << "view-sort-ascending";
  QTest::newRow("undo") << "actionUndo"
                        << "edit-undo";
  QTest::newRow("move up") << "actionMoveUp"
                           << "go-up";
}

void FirstHour::toolbarIconsSayWhatTheyDo() {
  QFETCH(QString, action);
  QFETCH(QString, icon);
  StudioHarness harness;
  QIcon shown = harness.Window().findChild<QAction*>(action)->icon();
  // The name shows which icon was asked for, and the pixmap below that there is a picture for it:
  // a themed icon can have a name and still draw nothing.
  QCOMPARE(shown.name(), icon);
  QVERIFY(!shown.pixmap(22, 22).isNull());
}

void FirstHour::panelsAreLaidOutAlikeForEveryType() {
  StudioHarness harness;
  std::vector<int> widths;
  // The four paths cover different panels, among them a length, a yes-or-no value and an integer.
  // The failure message at the end reads four widths, so it has to change with this list.
  for (const char* path : {"Bracket/Length", "Bracket/Painted", "Bracket/Material", "Bracket/Holes"}) {
    harness.SelectParameter(path);
    Action(harness, "actionEdit")->trigger();
    QDialog* panel = harness.FrontDialog();
    QVERIFY(panel);
    // The layout settles in events of its own, so sizes and positions are measured after these
    // have run.
    QApplication::processEvents();
    widths.push_back(panel->width());
    // A group without a title is accepted if it is flat, since it then draws no empty frame.
    for (QGroupBox* group : panel->findChildren<QGroupBox*>())
      QVERIFY2(!group->title().isEmpty() || group->isFlat(), qPrintable(group->objectName()));
    // The fields of the groups start at one place.
    const int valueX = harness.PanelWidget("PlmParamValueEditor")->mapTo(panel, QPoint()).x();
    QCOMPARE(harness.PanelWidget("PlmParamTitleEditor")->mapTo(panel, QPoint()).x(), valueX);
    QCOMPARE(harness.PanelWidget("PlmParamToleranceMaxEditor")->mapTo(panel, QPoint()).x(), valueX);
    QWidget* boolean = harness.PanelWidget("BooleanCombo");
    // The combo is compared where the panel shows it; when hidden, its position says nothing about
    // the layout.
    if (boolean->isVisibleTo(panel)) QCOMPARE(boolean->mapTo(panel, QPoint()).x(), valueX);
    // The command is ended so that the next round can open its own panel; the events after it let
    // the old one close first.
    harness.Controller().Session().EndCommands();
    QApplication::processEvents();
  }
  // The search looks for two neighbours that differ. Reaching the end means all the widths are
  // equal: 400, 400, 420, 400 would stop at the second.
  QVERIFY2(std::adjacent_find(widths.begin(), widths.end(), std::not_equal_to<>()) == widths.end(),
           qPrintable(QString("%1 %2 %3 %4").arg(widths[0]).arg(widths[1]).arg(widths[2]).arg(widths[3])));
}

// QTEST_MAIN supplies the main function with the application object that the windows need.
QTEST_MAIN(FirstHour)
#include "tst_FirstHour.moc"
