// Journals and the studio.
// What a person does in the window is recorded as a journal that `zundrel replay` and the studio's
// own player run to the same final model; the player checks a journal's expectations as the
// runner does.
#include "StudioTestSupport.h"

#include "QtUiView.h"

#include "Platform/ProductModel.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using namespace studio;
using namespace studio::test;

class Replay : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void recordedJournalReplaysToTheSameModel();
  void playerChecksExpectations_data();
  void playerChecksExpectations();
  void suiteJournalsHoldInTheWindow_data();
  void suiteJournalsHoldInTheWindow();
  void stepByStepGoesThroughAPanel();
  void replayedStepsAreUndoneUnderTheWindowsOwnNames();

private:
  static void Trigger(StudioHarness& harness, const char* action);
  static void TypeAndEnter(StudioHarness& harness, const std::string& editor, const QString& text);
  static void RecordASession(StudioHarness& harness, const QString& journal);
  static void ReplayInWindow(const QString& journal, std::string& model, int& status);
  static std::string Normalised(const std::string& modelText);
};

// Qt Test calls this before the other slots; a failure or skip here keeps them from running.
void Replay::initTestCase() {
  STUDIO_REQUIRE_PLATFORM();
}

// Finds the action by its object name. A disabled QAction ignores trigger(), so the check on
// isEnabled() turns a step that would silently do nothing into a failure that names the action.
void Replay::Trigger(StudioHarness& harness, const char* action) {
  QAction* found = harness.Window().findChild<QAction*>(action);
  QVERIFY2(found && found->isEnabled(), action);
  found->trigger();
}

// Enters text through key events, as a person would, rather than with setText(). The old content
// is selected and deleted first, so the new text replaces it instead of being added to it, and
// Return then submits the entry.
void Replay::TypeAndEnter(StudioHarness& harness, const std::string& editor, const QString& text) {
  QLineEdit* edit = harness.PanelEditor(editor);
  QVERIFY2(edit, editor.c_str());
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

// Edits (one refused first), a cancelled edit, a publication, moves, a save, a sort and an undo.
void Replay::RecordASession(StudioHarness& harness, const QString& journal) {
  QVERIFY(harness.Window().Recording().Start(journal));
  harness.SelectParameter("Bracket/Length");
  Trigger(harness, "actionEdit");
  TypeAndEnter(harness, "PlmParamValueEditor", "400"); // refused: above the upper limit
  QVERIFY(harness.Controller().Session().IsCommandRunning());
  TypeAndEnter(harness, "PlmParamValueEditor", "150");
  QVERIFY(!harness.Controller().Session().IsCommandRunning());

  harness.SelectParameter("Bracket/Width");
  Trigger(harness, "actionEdit");
  TypeAndEnter(harness, "PlmParamTitleEditor", "Plate \"width\"");
  harness.SelectParameter("Bracket/Holes");
  Trigger(harness, "actionEdit");
  QTest::keyClick(harness.PanelEditor("PlmParamValueEditor"), Qt::Key_Escape);

  harness.SelectParameter("Bracket/Width");
  Trigger(harness, "actionPublish");
  TypeAndEnter(harness, "ParamEditor", "PlateWidth");
  Trigger(harness, "actionMoveDown");
  QVERIFY(harness.Window().SaveFile()); // saving over the model file changes nothing in the journal
  harness.SelectParameter("Bracket/Painted");
  Trigger(harness, "actionMoveUp");
  Trigger(harness, "actionSortByTitle");
  Trigger(harness, "actionUndo"); // takes the sort back
  harness.SelectParameter("Bracket/Arm.1/Thickness");
  Trigger(harness, "actionEdit");
  TypeAndEnter(harness, "PlmParamValueEditor", "4");
  harness.Window().Recording().Stop();
  QVERIFY(harness.Controller().CanUndo());
}

void Replay::ReplayInWindow(const QString& journal, std::string& model, int& status) {
  StudioHarness harness;
  QVERIFY(harness.Window().Replay().Start(journal, 0));
  QTRY_VERIFY_WITH_TIMEOUT(!harness.Window().Replay().IsReplaying(), 20000);
  status = harness.Window().Replay().LastStatus();
  model = harness.Controller().Session().ModelText();
}

// Loads the text and writes it out again, so that two models compare by content and not by layout.
// Text that does not load gives the loader's error message, which then appears in the failed
// comparison.
std::string Replay::Normalised(const std::string& modelText) {
  std::string error;
  auto product = qor::Product::LoadFromText(modelText, "model", error);
  return product ? product->ToText() : error;
}

void Replay::recordedJournalReplaysToTheSameModel() {
  StudioHarness harness;
  QString journal = QDir(harness.Folder()).filePath("session.zjl");
  RecordASession(harness, journal);
  std::string studioModel = harness.Controller().Session().ModelText();

  std::string replayedInWindow;
  // Starts at a value no passing replay gives, so a helper that returns early cannot look like
  // success.
  int status = -1;
  ReplayInWindow(journal, replayedInWindow, status);
  QCOMPARE(status, 0);
  QCOMPARE(replayedInWindow, studioModel);

  QVERIFY2(QFileInfo::exists(ZUNDREL_RUNNER_PROGRAM), "the zundrel runner is not built");
  // The save line is added only after the window has replayed the journal, so it is the runner
  // alone that writes this file. The relative name lands in the journal's folder, where the test
  // reads it below.
  QFile file(journal);
  QVERIFY(file.open(QIODevice::Append));
  file.write("save replayed.zmodel.json\n");
  file.close();
  QProcess runner;
  runner.start(ZUNDREL_RUNNER_PROGRAM, {"replay", journal});
  QVERIFY(runner.waitForFinished(30000));
  QVERIFY2(runner.exitCode() == 0, runner.readAllStandardOutput().constData());
  QFile replayed(QDir(harness.Folder()).filePath("replayed.zmodel.json"));
  QVERIFY(replayed.open(QIODevice::ReadOnly));
  QCOMPARE(Normalised(replayed.readAll().toStdString()), Normalised(studioModel));
}

// Status 0 means the journal ran and its expectations held, 1 that an expectation differed, and 2
// that a line could not be carried out or the journal was refused.
void Replay::playerChecksExpectations_data() {
  QTest::addColumn<QString>("journal");
  QTest::addColumn<int>("status");
  // Shared opening of several rows. The panel shows 120 where the model holds 0.12, so the refused
  // 400 leaves 0.12 in place and the accepted 150 becomes 0.15. It ends with no command running,
  // so a row can go straight on with a new selection.
  const QString edit = "model bracket.zmodel.json\n"
                       "select Bracket/Length\n"
                       "edit\n"
                       "expect command running\n"
                       "expect PlmParamValueEditor text \"120\"\n"
                       "expect DisplayUnitCombo selected 0\n"
                       "type PlmParamValueEditor \"400\"\n"
                       "finish PlmParamValueEditor\n"
                       "ok\n"
                       "expect command running\n"
                       "expect param Bracket/Length value 0.12\n"
                       "type PlmParamValueEditor \"150\"\n"
                       "ok\n"
                       "expect notified ZundrelOKNotification\n"
                       "expect command none\n"
                       "expect param Bracket/Length value 0.15\n"
                       "expect param Bracket/Length minMode 1\n"
                       "expect param Bracket/Length tolPercent false\n"
                       "expect param Bracket/Width authorized\n";
  QTest::newRow("expectations that hold")
      << edit + "select Bracket/Width\npublish\nok\n"
                "expect published Bracket/Width Width\n"
                "reorder order Width Length Angle Material Holes Painted\n"
                "expect children Bracket Width Length Angle Material Holes Painted\n"
      << 0;
  QTest::newRow("a value that differs") << edit + "expect param Bracket/Length value 0.2\n" << 1;
  QTest::newRow("warnings that differ") << edit + "select Bracket/Length\nedit\ntype PlmParamValueEditor \"400\"\nok\n"
                                                  "expect warnings \"no such warning\"\ncancel\n"
                                        << 1;
  // A journal's ok raises nothing else, in the window as in the runner: the entry is not checked.
  QTest::newRow("an ok without finish")
      << "model bracket.zmodel.json\nselect Bracket/Holes\nedit\ntype PlmParamValueEditor \"abc\"\nok\n"
         "expect warnings\nexpect param Bracket/Holes value 0\n"
      << 0;
  QTest::newRow("a control the panel lacks") << "model bracket.zmodel.json\nselect Bracket/Length\nedit\n"
                                                "click NoSuchButton\n"
                                             << 2;
  QTest::newRow("a line the journal does not know") << "model bracket.zmodel.json\nfrobnicate\n" << 2;
  // Where the window once went its own way: each of these is the runner's answer now.
  const QString model = "model bracket.zmodel.json\n";
  QTest::newRow("a selection of nothing") << model + "select Bracket/NoSuchThing\n" << 2;
  QTest::newRow("an edit with nothing selected") << model + "edit\n" << 2;
  QTest::newRow("a command no factory makes") << model + "create NoSuchCommand\n" << 2;
  QTest::newRow("a show of nothing") << model + "show Bracket/NoSuchThing\n" << 2;
  // The same missing path gives 2 in a show but 1 here, since an expectation that finds nothing
  // has merely failed.
  QTest::newRow("children of nothing") << model + "expect children Bracket/NoSuchThing\n" << 1;
  QTest::newRow("reorderable before any validation") << model + "expect reorderable none\n" << 1;
  QTest::newRow("show of an object") << model + "show Bracket\n" << 2;
  // Refused before anything runs: a journal received as a bug report must not write elsewhere.
  QTest::newRow("a save outside the journal's folder") << model + "save ../outside.zmodel.json\n" << 2;
  // The name must match the file that playerChecksExpectations writes, or this row no longer saves
  // over its own journal.
  QTest::newRow("a save over the journal") << model + "save expectations.zjl\n" << 2;
  QTest::newRow("no command") << "# only a comment\n" << 2;
}

void Replay::playerChecksExpectations() {
  QFETCH(QString, journal);
  QFETCH(int, status);
  StudioHarness harness;
  QString file = QDir(harness.Folder()).filePath("expectations.zjl");
  QFile out(file);
  QVERIFY(out.open(QIODevice::WriteOnly));
  out.write(journal.toUtf8());
  out.close();
  if (harness.Window().Replay().Start(file, 0)) {
    QTRY_VERIFY_WITH_TIMEOUT(!harness.Window().Replay().IsReplaying(), 20000);
    // Warnings and message boxes never waited: the window's own presenter saw none of them.
    QVERIFY(harness.Presenter().GetShown().empty());
  } else {
    QCOMPARE(harness.Presenter().GetShown().size(), std::size_t(1)); // why it cannot run
  }
  QCOMPARE(harness.Window().Replay().LastStatus(), status);

  QVERIFY2(QFileInfo::exists(ZUNDREL_RUNNER_PROGRAM), "the zundrel runner is not built");
  QProcess runner;
  runner.start(ZUNDREL_RUNNER_PROGRAM, {"replay", "--quiet", file});
  QVERIFY(runner.waitForFinished(30000));
  QCOMPARE(runner.exitCode(), status); // the runner agrees
}

// The journals of the suite, which the runner replays, hold in the window too: both front ends
// read, make and check a journal by the one rule book.
void Replay::suiteJournalsHoldInTheWindow_data() {
  QTest::addColumn<QString>("journal");
  const QDir folder(QStringLiteral(ZUNDREL_SOURCE_DIR "/tests/journals"));
  const QStringList journals = folder.entryList({QStringLiteral("*.zjl")}, QDir::Files, QDir::Name);
  // Without this an empty or misplaced folder would give no rows, and the test would check
  // nothing.
  QVERIFY(!journals.isEmpty());
  for (const QString& name : journals)
    QTest::newRow(qPrintable(name)) << folder.filePath(name);
}

void Replay::suiteJournalsHoldInTheWindow() {
  QFETCH(QString, journal);
  StudioHarness harness;
  QVERIFY(harness.Window().Replay().Start(journal, 0));
  QTRY_VERIFY_WITH_TIMEOUT(!harness.Window().Replay().IsReplaying(), 20000);
  QCOMPARE(harness.Window().Replay().LastStatus(), 0);
}

// The panel a journal opens is the journal's to answer: Next Step (F10) reaches the window from it,
// and a person closing it neither ends the edit nor stops the replay.
void Replay::stepByStepGoesThroughAPanel() {
  StudioHarness harness;
  const QString file = QDir(harness.Folder()).filePath("steps.zjl");
  QFile out(file);
  QVERIFY(out.open(QIODevice::WriteOnly));
  out.write("model bracket.zmodel.json\nselect Bracket/Length\nedit\ntype PlmParamValueEditor \"150\"\nok\n"
            "expect param Bracket/Length value 0.15\n");
  out.close();
  JournalReplay& replay = harness.Window().Replay();
  QVERIFY(replay.Start(file, JournalReplay::StepByStep));
  // F10 where a person has the keyboard: on the panel while one is open.
  auto nextStep = [&harness] {
    QWidget* panel = harness.Window().View().FrontDialog();
    QWidget* active = panel ? panel : static_cast<QWidget*>(&harness.Window());
    QTRY_COMPARE(QApplication::activeWindow(), active);
    QTest::keyClick(active, Qt::Key_F10);
  };
  for (int line = 0; line < 3; ++line)
    nextStep();
  QDialog* panel = harness.Window().View().FrontDialog();
  QVERIFY(panel && panel->isVisible());
  QVERIFY(!panel->isModal());
  // Escape, and the panel's Cancel.
  QTest::keyClick(panel, Qt::Key_Escape);
  auto* buttons = panel->findChild<QDialogButtonBox*>("FrameButtons");
  QVERIFY(buttons && buttons->button(QDialogButtonBox::Cancel));
  buttons->button(QDialogButtonBox::Cancel)->click();
  QVERIFY(panel->isVisible());
  QVERIFY(harness.Controller().Session().IsCommandRunning());
  QVERIFY(replay.IsReplaying());
  nextStep(); // type
  nextStep(); // ok
  QVERIFY(!harness.Controller().Session().IsCommandRunning());
  nextStep(); // expect
  nextStep(); // the end
  QVERIFY(!replay.IsReplaying());
  QCOMPARE(replay.LastStatus(), 0);
  QCOMPARE(harness.Controller().Session().GetProduct()->ShowParameter("Bracket/Length").find("\"value\": 0.15") !=
               std::string::npos,
           true);
}

// The Undo entry names a replayed step as it names the same command run from the window, not by
// the class of the module's command or the journal's verb.
void Replay::replayedStepsAreUndoneUnderTheWindowsOwnNames() {
  StudioHarness harness;
  const QString file = QDir(harness.Folder()).filePath("named.zjl");
  QFile out(file);
  QVERIFY(out.open(QIODevice::WriteOnly));
  out.write("model bracket.zmodel.json\n"
            "select Bracket/Length\nedit\ntype PlmParamValueEditor \"150\"\nok\n"
            "select Bracket/Width\npublish\ntype ParamEditor \"PlateWidth\"\nok\n"
            "reorder order Width Length Angle Material Holes Painted\n"
            "reorder auto Title\n");
  out.close();
  QVERIFY(harness.Window().Replay().Start(file, 0));
  QTRY_VERIFY_WITH_TIMEOUT(!harness.Window().Replay().IsReplaying(), 20000);
  QCOMPARE(harness.Window().Replay().LastStatus(), 0);
  QAction* undo = harness.Window().findChild<QAction*>("actionUndo");
  QVERIFY(undo);
  QCOMPARE(undo->text(), QString("&Undo Sort by title"));
  for (const char* label : {"Sort by title", "Reorder", "Publish Width", "Edit Length"}) {
    QCOMPARE(QString::fromStdString(harness.Controller().History().UndoLabel()), QString(label));
    Trigger(harness, "actionUndo");
  }
  QVERIFY(!harness.Controller().CanUndo());
}

QTEST_MAIN(Replay)
#include "tst_Replay.moc"
