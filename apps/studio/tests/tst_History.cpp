// Undo and redo in the studio.
// Each command that changed the model is one step, restoring the model and the selection it had,
// and the window's saved state follows.
#include "ParameterTableModel.h"
#include "StudioTestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QTableView>
#include <QTest>

using namespace studio;
using namespace studio::test;

// Runs edits, moves and publishes through the window and steps back and forth through the history,
// comparing parameter values, order, selection and the modified mark. EditValue performs one
// complete edit, from selecting the row to accepting the panel, so it adds one step to the
// history. Trigger insists that an action is enabled before using it, which makes each undo or
// redo also a check that the step was on offer. Each test has its own harness and so starts with
// an empty history.
class History : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void undoAndRedoOneEdit();
  void undoAndRedoFromTheKeyboard();
  void stepsUndoInReverseOrder();
  void newStepDropsWhatCouldBeRedone();
  void nothingToUndoWhileAPanelIsOpen();
  void aSessionLeavesNoPlatformObjectsBehind();

private:
  static void EditValue(StudioHarness& harness, const std::string& path, const QString& typed);
  static void Trigger(StudioHarness& harness, const char* action);
  static QString CurrentId(StudioHarness& harness);
};

void History::initTestCase() {
  STUDIO_REQUIRE_PLATFORM();
}

// The check names the action on failure, so a step that was not on offer is reported here and not
// later as a puzzling value.
void History::Trigger(StudioHarness& harness, const char* action) {
  QAction* found = harness.Window().findChild<QAction*>(action);
  QVERIFY2(found && found->isEnabled(), action);
  found->trigger();
}

// The text is typed without a unit and read in the unit displayed: "150" is 150 mm, which the
// model holds as 0.15. The final check makes sure that the panel was accepted, since a refused
// value would leave the command running.
void History::EditValue(StudioHarness& harness, const std::string& path, const QString& typed) {
  harness.SelectParameter(path);
  Trigger(harness, "actionEdit");
  QLineEdit* value = harness.PanelEditor("PlmParamValueEditor");
  QVERIFY(value);
  // With the old text selected, the first key typed replaces it.
  value->selectAll();
  QTest::keyClicks(value, typed);
  QTest::keyClick(value, Qt::Key_Return);
  QVERIFY(!harness.Controller().Session().IsCommandRunning());
}

// Reads the id from the current row, not from the selection, so a test can check the two
// separately.
QString History::CurrentId(StudioHarness& harness) {
  QModelIndex current = harness.Window().Table().currentIndex();
  return harness.Window().TableModel().index(current.row(), ParameterTableModel::IdColumn).data().toString();
}

void History::undoAndRedoOneEdit() {
  StudioHarness harness;
  EditValue(harness, "Bracket/Length", "150");
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.15);
  QVERIFY(harness.Window().findChild<QAction*>("actionUndo")->text().contains("Length"));

  harness.SelectParameter("Bracket/Holes"); // the step restores its own selection
  Trigger(harness, "actionUndo");
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.12);
  // Undoing the only step returns to the model as it was loaded, so the modified mark goes away
  // without a save.
  QVERIFY(!harness.Window().isWindowModified());
  QCOMPARE(harness.Controller().Session().GetSelection(), std::vector<std::string>{"Bracket/Length"});
  QCOMPARE(CurrentId(harness), QString("Length"));
  QVERIFY(!harness.Window().findChild<QAction*>("actionUndo")->isEnabled());

  Trigger(harness, "actionRedo");
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.15);
  QVERIFY(harness.Window().isWindowModified());
  QVERIFY(!harness.Window().findChild<QAction*>("actionRedo")->isEnabled());
}

void History::undoAndRedoFromTheKeyboard() {
  StudioHarness harness;
  EditValue(harness, "Bracket/Length", "150");
  // Shortcuts are resolved through the active window, so the keys would have no effect before it
  // is active.
  QVERIFY(QTest::qWaitForWindowActive(&harness.Window()));
  QTest::keyClick(harness.Window().windowHandle(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.12);
  QTest::keyClick(harness.Window().windowHandle(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.15);
}

void History::stepsUndoInReverseOrder() {
  StudioHarness harness;
  EditValue(harness, "Bracket/Width", "55");
  harness.SelectParameter("Bracket/Width");
  Trigger(harness, "actionMoveUp");
  QCOMPARE(harness.Controller().Session().GetProduct()->ChildParameterIds("Bracket").front(), std::string("Width"));

  Trigger(harness, "actionUndo"); // the move
  QCOMPARE(harness.Controller().Session().GetProduct()->ChildParameterIds("Bracket").front(), std::string("Length"));
  // Undoing the move must leave the earlier edit alone: Width is still 55 mm and returns to 40 mm
  // only with the second undo.
  QCOMPARE(harness.ParameterValue("Bracket/Width"), 0.055);
  Trigger(harness, "actionUndo"); // the edit
  QCOMPARE(harness.ParameterValue("Bracket/Width"), 0.04);
  QVERIFY(!harness.Window().isWindowModified());
}

void History::newStepDropsWhatCouldBeRedone() {
  StudioHarness harness;
  EditValue(harness, "Bracket/Length", "150");
  Trigger(harness, "actionUndo");
  EditValue(harness, "Bracket/Length", "160");
  // The undone 150 can no longer be reached once 160 is entered. The next undo therefore goes from
  // 160 straight to the original 120 mm.
  QVERIFY(!harness.Controller().CanRedo());
  Trigger(harness, "actionUndo");
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.12);
}

void History::nothingToUndoWhileAPanelIsOpen() {
  StudioHarness harness;
  EditValue(harness, "Bracket/Length", "150");
  harness.SelectParameter("Bracket/Width");
  Trigger(harness, "actionEdit");
  QVERIFY(harness.Controller().Session().IsCommandRunning());
  QVERIFY(!harness.Window().findChild<QAction*>("actionUndo")->isEnabled());
  // Undo is called directly as well, because a disabled action alone would not show that the
  // controller itself refuses while a command runs.
  QVERIFY(!harness.Controller().Undo());
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.15);
}

void History::aSessionLeavesNoPlatformObjectsBehind() {
  // The count is compared with this starting value, not with zero, so objects that were alive
  // before the session do not matter.
  std::size_t before = QORLiveObjectCount();
  {
    StudioHarness harness;
    EditValue(harness, "Bracket/Length", "150");
    harness.SelectParameter("Bracket/Width");
    Trigger(harness, "actionPublish");
    QTest::keyClick(harness.PanelEditor("ParamEditor"), Qt::Key_Return);
    // Takes back the publish, the latest step, and leaves Width selected for the move that
    // follows.
    Trigger(harness, "actionUndo");
    Trigger(harness, "actionMoveDown");
    Trigger(harness, "actionEdit"); // left open: the window ends it when it closes
  }
  // Objects released with deleteLater wait for the event loop, which does not run here. Delivering
  // their delete events now keeps them from being counted as left behind.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::vector<std::string> alive = QORLiveObjectClasses();
  std::string names;
  for (const std::string& name : alive)
    names += name + " ";
  QVERIFY2(QORLiveObjectCount() == before, names.c_str());
}

QTEST_MAIN(History)
#include "tst_History.moc"
