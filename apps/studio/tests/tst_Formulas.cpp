// Formulas in the studio: typed in the table's Formula cell (completed as they are typed, a refused
// one opened again where it goes wrong), their dependents following each change as one undo step,
// stale and marked rows told apart, Parameter > Recompute All, and the formula column of CSV files.
#include "FilterBar.h"
#include "FormulaEditor.h"
#include "ParameterFilterModel.h"
#include "ParameterTableActions.h"
#include "ParameterTableModel.h"
#include "StudioTestSupport.h"

#include "Platform/Formulas.h"
#include "Platform/ProductModel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

using namespace studio;
using namespace studio::test;

namespace {

// The expected numbers below follow from the values in this model: Length 0.1 m, Width 0.05 m,
// Thickness 0.004 m and Density 7850 kg/m^3. Volume (Length * Width * Thickness) is stored as
// 2e-5, in step with its formula. Mass (Density * Volume) is stored as 0.2 where the formula gives
// 0.157, so it starts out stale. Area is stored as 0.001 and has no formula. Changing the model
// file means working these out again.
const QString kModel = QStringLiteral("formulas.zmodel.json");

// Looks the row up by path at each call, in the filtered rows the table shows, so no test holds an
// index across an edit, an undo or a change of filter.
QModelIndex Cell(StudioHarness& harness, const std::string& path, int column) {
  ParameterFilterModel& rows = harness.Window().TableRows();
  return rows.index(rows.RowOf(path), column);
}

// Asks the product of the session rather than the table, so a test can check what is stored apart
// from what a cell displays.
qor::FormulaReport Formula(StudioHarness& harness, const std::string& path) {
  return qor::ReportFormula(*harness.Controller().Session().GetProduct(), path);
}

// Makes the row's Formula cell current, opens it as a user would, then finds the editor by type
// and object name among the table's children. Gives null if no editor opened. The widget belongs
// to the table: don't delete it, and don't use the pointer once the editor has closed.
FormulaEditor* OpenFormulaEditor(StudioHarness& harness, const std::string& path) {
  SelectRows(harness, {path}, ParameterTableModel::FormulaColumn);
  QTableView& table = harness.Window().Table();
  table.edit(table.currentIndex());
  return table.findChild<FormulaEditor*>("InPlaceEditor");
}

// Gives null when the window has no action of that object name, so a renamed action shows up here
// first.
QAction* Action(StudioHarness& harness, const char* name) {
  return harness.Window().findChild<QAction*>(name);
}

} // namespace

// Each test builds its own harness on a freshly opened model, so the undo history starts empty.
// That is why `!CanUndo()` can prove two things: after a refusal, that nothing was done, and after
// one undo, that the whole change was a single step.
class Formulas : public QObject {
  Q_OBJECT

private slots:
  // Qt Test runs this before each test function and again before each data row, so the requirement
  // is checked before a harness is built.
  void init() { STUDIO_REQUIRE_PLATFORM(); }
  void aFormulaTypedInItsCellComputesAndIsOneUndoStep();
  void aChangedInputRecomputesItsReadersInOneStep();
  // Qt Test pairs this with the test of the same name by the `_data` suffix, so the two must be
  // renamed together.
  void aRefusedFormulaOpensAgainUnderlinedWhereItGoesWrong_data();
  void aRefusedFormulaOpensAgainUnderlinedWhereItGoesWrong();
  void theEditorCompletesIdsWordsAndUnits();
  void aDrivenValueTypedInItsCellIsRefused();
  void staleAndMarkedRowsAreToldApart();
  void recomputeAllIsOneUndoStep();
  void csvCarriesFormulasBothWays();
  void theFormulasTextsReadInFrench();
  void aRecordedJournalReplaysTheFormulasInTheRunner();
};

// Sets a formula, clears it, then walks back through both edits, checking the product, the cell,
// the status bar and the undo label against each other.
void Formulas::aFormulaTypedInItsCellComputesAndIsOneUndoStep() {
  StudioHarness harness(kModel);
  StudioController& controller = harness.Controller();
  QVERIFY(EditCell(harness, "Bracket/Area", ParameterTableModel::FormulaColumn, "Length * Width"));
  QCOMPARE(Formula(harness, "Bracket/Area").formula, std::string("Length * Width"));
  // Values are held in SI units: 0.1 m * 0.05 m = 0.005 m^2. Comparing doubles with QCOMPARE
  // allows for rounding, so products of decimals like these need no tolerance of their own.
  QCOMPARE(harness.ParameterValue("Bracket/Area"), 0.005);
  QCOMPARE(Cell(harness, "Bracket/Area", ParameterTableModel::FormulaColumn).data().toString(),
           QString("Length * Width"));
  // The count includes the edited parameter itself: no other formula reads Area, so the one value
  // is its own.
  QCOMPARE(harness.Window().statusBar()->currentMessage(), QString("Area = Length * Width: 1 value(s) recomputed."));
  QCOMPARE(controller.History().UndoLabel(), std::string("Formula of Area"));

  // An empty cell takes the formula away; the value it gave stays.
  QVERIFY(EditCell(harness, "Bracket/Area", ParameterTableModel::FormulaColumn, ""));
  QCOMPARE(Formula(harness, "Bracket/Area").state, std::string("none"));
  QCOMPARE(harness.ParameterValue("Bracket/Area"), 0.005);

  // Two edits, two undos: the first brings the formula back, the second removes it and restores
  // the 0.001 stored before it. The value has to be restored too, since clearing a formula leaves
  // the computed value in place.
  QVERIFY(controller.Undo());
  QCOMPARE(Formula(harness, "Bracket/Area").formula, std::string("Length * Width"));
  QVERIFY(controller.Undo());
  QCOMPARE(Formula(harness, "Bracket/Area").state, std::string("none"));
  QCOMPARE(harness.ParameterValue("Bracket/Area"), 0.001);
  QVERIFY(!controller.CanUndo());
  QVERIFY(harness.Warnings().isEmpty());
}

// Follows a change through a chain of two formulas: Volume reads Length, and Mass reads Volume.
void Formulas::aChangedInputRecomputesItsReadersInOneStep() {
  StudioHarness harness(kModel);
  StudioController& controller = harness.Controller();
  // The bare number is read in millimetres, so 200 becomes 0.2 m. Volume is then 0.2 * 0.05 *
  // 0.004 = 4e-5 m^3 and Mass 7850 * 4e-5 = 0.314 kg, which the cell shows in grams.
  QVERIFY(EditCell(harness, "Bracket/Length", ParameterTableModel::ValueColumn, "200"));
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.2);
  QCOMPARE(harness.ParameterValue("Bracket/Volume"), 4e-5);
  QCOMPARE(harness.ParameterValue("Bracket/Mass"), 0.314);
  QCOMPARE(Cell(harness, "Bracket/Mass", ParameterTableModel::ValueColumn).data().toString(), QString("314 g"));

  // One step takes back the edit and what it recomputed; the stale mass comes back as it was.
  QVERIFY(controller.Undo());
  // Nothing is left to undo, so the recomputed Volume and Mass were not recorded as steps of their
  // own.
  QVERIFY(!controller.CanUndo());
  QCOMPARE(harness.ParameterValue("Bracket/Volume"), 2e-5);
  QCOMPARE(harness.ParameterValue("Bracket/Mass"), 0.2);
  // Undo puts back the stored 0.2 instead of computing 0.157, so the row has to read as stale
  // again.
  QCOMPARE(Formula(harness, "Bracket/Mass").state, std::string("stale"));
  QVERIFY(controller.Redo());
  QCOMPARE(harness.ParameterValue("Bracket/Mass"), 0.314);
}

// `start` and `length` give the underlined part of the typed text, counted from 0, while the
// column in the message counts from 1. In "Density * Length" the wrong operand is at column 11,
// which is start 10, and its six letters are the length.
void Formulas::aRefusedFormulaOpensAgainUnderlinedWhereItGoesWrong_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("said");
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("length");
  QTest::newRow("a dimension") << "Bracket/Mass"
                               << "Density * Length"
                               << "column 11: a density times a length is kg m^-2, not a mass" << 10 << 6;
  QTest::newRow("an unknown name") << "Bracket/Mass"
                                   << "Density * Volum"
                                   << "column 11: no parameter 'Volum'" << 10 << 5;
  // The bracket is missed at column 18, one past the end of the 17 characters. There is nothing to
  // underline there, so the mark falls on the last character, at start 16.
  QTest::newRow("a bracket never closed") << "Bracket/Mass"
                                          << "Density * (Volume"
                                          << "column 18: expected ')'" << 16 << 1;
  // Only the opening quote is marked, not the whole string, hence a length of 1.
  QTest::newRow("a kind") << "Bracket/Mass"
                          << "Density * \"Volume\""
                          << "column 11: a density times a string" << 10 << 1;
  // A cycle has no single wrong place, so the message names no column and all 14 characters are
  // underlined.
  QTest::newRow("a cycle, the whole formula")
      << "Bracket/Volume"
      << "Mass / Density"
      << "a cycle: Bracket/Volume uses Bracket/Mass, which uses Bracket/Volume" << 0 << 14;
}

// Runs once for each row above: the refused text must stay open for mending, with its mark and
// reason, while the model stays untouched.
void Formulas::aRefusedFormulaOpensAgainUnderlinedWhereItGoesWrong() {
  QFETCH(QString, path);
  QFETCH(QString, typed);
  QFETCH(QString, said);
  QFETCH(int, start);
  QFETCH(int, length);
  StudioHarness harness(kModel);
  const std::string before = harness.Controller().Session().ModelText();
  // EditCell has to succeed here although the formula is refused: its result doesn't tell whether
  // the studio accepted the text.
  QVERIFY(EditCell(harness, path.toStdString(), ParameterTableModel::FormulaColumn, typed));

  // This is the editor opened again after the refusal; had the formula been accepted, none would
  // be expected here.
  auto* editor = harness.Window().Table().findChild<FormulaEditor*>("InPlaceEditor");
  QVERIFY(editor);
  QCOMPARE(editor->text(), typed);
  QCOMPARE(editor->Underlined().start, start);
  QCOMPARE(editor->Underlined().length, length);
  QVERIFY2(editor->toolTip().contains(said), qPrintable(editor->toolTip()));
  QCOMPARE(harness.Window().statusBar()->currentMessage(), editor->toolTip());
  // Comparing the whole model text also catches a change to some other parameter, which a look at
  // one value would miss.
  QCOMPARE(harness.Controller().Session().ModelText(), before);
  QVERIFY(!harness.Controller().CanUndo());

  // Mending the text takes the mark away; the mended formula is then taken.
  QTest::keyClick(editor, Qt::Key_End);
  // Any change of the text is enough to clear the mark; what is left, such as "Density * Lengt",
  // need not be a valid formula.
  QTest::keyClick(editor, Qt::Key_Backspace);
  QCOMPARE(editor->Underlined().length, 0);
}

// Types into an open editor and reads the completer directly, because what is offered depends on
// the word being typed and on what stands before it.
void Formulas::theEditorCompletesIdsWordsAndUnits() {
  StudioHarness harness(kModel);
  FormulaEditor* editor = OpenFormulaEditor(harness, "Bracket/Area");
  QVERIFY(editor);
  QCompleter& completer = *editor->Completer();
  editor->clear();

  QTest::keyClicks(editor, "Th");
  QCOMPARE(completer.completionCount(), 1);
  QCOMPARE(completer.currentCompletion(), QString("Thickness"));
  QVERIFY(completer.popup()->isVisible());
  // The keys go to the popup, which has the keyboard while it is open. Down picks the entry and
  // Return takes it; the entry must replace the typed "Th", not be added after it.
  QTest::keyClick(completer.popup(), Qt::Key_Down);
  QTest::keyClick(completer.popup(), Qt::Key_Return);
  QCOMPARE(editor->text(), QString("Thickness"));

  // The words of the language, the unit symbols; a number offers nothing.
  QTest::keyClicks(editor, " * sq");
  QCOMPARE(completer.currentCompletion(), QString("sqrt"));
  editor->clear();
  QTest::keyClicks(editor, "12");
  QVERIFY(!completer.popup()->isVisible());
  // After a number and a space a unit may follow, so "c" brings up the unit symbols.
  QTest::keyClicks(editor, " c");
  QStringList offered;
  // setCurrentRow returns false past the last row, which ends the loop with every offered entry
  // collected.
  for (int row = 0; completer.setCurrentRow(row); ++row)
    offered << completer.currentCompletion();
  QVERIFY2(offered.contains("cm") && offered.contains("cm2") && offered.contains("cm3"), qPrintable(offered.join(' ')));
  QVERIFY(!offered.contains("Length"));
}

// Volume has a formula, so a value typed over it must change nothing and leave no undo step.
void Formulas::aDrivenValueTypedInItsCellIsRefused() {
  StudioHarness harness(kModel);
  const std::string before = harness.Controller().Session().ModelText();
  QVERIFY(EditCell(harness, "Bracket/Volume", ParameterTableModel::ValueColumn, "30"));
  QCOMPARE(harness.Controller().Session().ModelText(), before);
  QVERIFY(!harness.Controller().CanUndo());
  // Both places a message can appear are joined, so the test holds wherever the refusal is shown.
  // What matters is that it quotes the formula that drives the value.
  const QString said = harness.Warnings().join('\n') + harness.Window().statusBar()->currentMessage();
  QVERIFY2(said.contains("Length * Width * Thickness"), qPrintable(said));
}

// Explanations are read from the tooltip of the Id cell and marks from the decoration of the Value
// cell. An invalid decoration means no mark.
void Formulas::staleAndMarkedRowsAreToldApart() {
  StudioHarness harness(kModel);
  ParameterFilterModel& rows = harness.Window().TableRows();
  auto tip = [&](const std::string& path) {
    return Cell(harness, path, ParameterTableModel::IdColumn).data(Qt::ToolTipRole).toString();
  };
  auto mark = [&](const std::string& path) {
    return Cell(harness, path, ParameterTableModel::ValueColumn).data(Qt::DecorationRole);
  };
  QVERIFY2(tip("Bracket/Mass").contains("Stale: 0.2 kg is stored, the formula Density * Volume gives 0.157 kg"),
           qPrintable(tip("Bracket/Mass")));
  QVERIFY(mark("Bracket/Mass").isValid());
  QVERIFY(!mark("Bracket/Volume").isValid());
  QVERIFY(!mark("Bracket/Length").isValid());
  QVERIFY2(tip("Bracket/Volume").contains("Uses: Bracket/Length, Bracket/Width, Bracket/Thickness"),
           qPrintable(tip("Bracket/Volume")));
  QVERIFY2(tip("Bracket/Volume").contains("Used by: Bracket/Mass"), qPrintable(tip("Bracket/Volume")));

  // A formula whose input can no longer be read as it needs is marked, and says why.
  QVERIFY(EditCell(harness, "Bracket/Area", ParameterTableModel::FormulaColumn,
                   "Length * Width / (Length - 100 mm) * 1 m"));
  QCOMPARE(Formula(harness, "Bracket/Area").state, std::string("Formula/Domain"));
  QVERIFY2(tip("Bracket/Area").contains("Not computed (Formula/Domain)"), qPrintable(tip("Bracket/Area")));
  QVERIFY(mark("Bracket/Area").isValid());

  // The filter reads formulas too.
  harness.Window().Filter().Focus();
  // Mass is the one row whose formula contains this text, so a single row left shows that the
  // filter searched the formulas.
  QTest::keyClicks(&harness.Window().Filter().Editor(), "Density * Vol");
  QCOMPARE(rows.rowCount(), 1);
  QCOMPARE(rows.index(0, ParameterTableModel::IdColumn).data().toString(), QString("Mass"));
}

// Mass starts stale, so the command has exactly one value to correct.
void Formulas::recomputeAllIsOneUndoStep() {
  StudioHarness harness(kModel);
  StudioController& controller = harness.Controller();
  QAction* recompute = Action(harness, "actionRecomputeAll");
  QVERIFY(recompute && recompute->isEnabled());
  recompute->trigger();
  QCOMPARE(harness.ParameterValue("Bracket/Mass"), 0.157);
  QCOMPARE(Formula(harness, "Bracket/Mass").state, std::string("ok"));
  QVERIFY(!Cell(harness, "Bracket/Mass", ParameterTableModel::ValueColumn).data(Qt::DecorationRole).isValid());
  // Volume has a formula too but already holds its result, so it isn't counted.
  QCOMPARE(harness.Window().statusBar()->currentMessage(), QString("Recompute All: 1 value(s) brought up to date."));
  QCOMPARE(controller.History().UndoLabel(), std::string("Recompute All"));
  QVERIFY(controller.Undo());
  QVERIFY(!controller.CanUndo());
  QCOMPARE(harness.ParameterValue("Bracket/Mass"), 0.2);

  // Nothing to compute: nothing to do.
  StudioHarness plain;
  QVERIFY(!plain.Window().findChild<QAction*>("actionRecomputeAll")->isEnabled());
}

// Exports the formulas, then imports a file that adds one, removes one and repeats one.
void Formulas::csvCarriesFormulasBothWays() {
  StudioHarness harness(kModel);
  StudioController& controller = harness.Controller();
  ParameterTableActions& actions = harness.Window().TableActions();
  const QString exported = QDir(harness.Folder()).filePath("exported.csv");
  QString error;
  QVERIFY2(actions.ExportTo(exported, true, error), qPrintable(error));
  const QString text = ReadFile(exported);
  // trimmed() drops a carriage return if the lines end in one, so the check of the last column
  // doesn't depend on the line ending.
  QVERIFY2(text.section('\n', 0, 0).trimmed().endsWith(",formula"), qPrintable(text));
  QVERIFY2(text.contains(",Density * Volume"), qPrintable(text));

  // A new formula gives its row's value (the old one beside it is left); an empty cell takes a
  // formula away and keeps the row's value.
  const QString imported = QDir(harness.Folder()).filePath("import.csv");
  // Area's 10 cm2 is 0.001 m^2, yet the formula beside it must win and give 0.005. Volume has an
  // empty value cell and the formula it already has.
  QVERIFY(WriteBytes(imported, "path,value,formula\n"
                               "Bracket/Area,10 cm2,Length * Width\n"
                               "Bracket/Mass,0.2 kg,\n"
                               "Bracket/Volume,,Length * Width * Thickness\n"));
  harness.Presenter().SetConfirmAnswer(true);
  harness.Presenter().ConfirmChanges(nullptr, {}, {}, {}, {}, AcceptButton::Enabled);
  QVERIFY2(actions.ImportFrom(imported, error), qPrintable(error));
  QCOMPARE(Formula(harness, "Bracket/Area").formula, std::string("Length * Width"));
  QCOMPARE(harness.ParameterValue("Bracket/Area"), 0.005);
  QCOMPARE(Formula(harness, "Bracket/Mass").state, std::string("none"));
  QCOMPARE(harness.ParameterValue("Bracket/Mass"), 0.2);
  QVERIFY(harness.Warnings().isEmpty());
  // One undo must take back the whole import, the formula added to Area as well as the one removed
  // from Mass.
  QVERIFY(controller.Undo());
  QVERIFY(!controller.CanUndo());
  QCOMPARE(Formula(harness, "Bracket/Mass").formula, std::string("Density * Volume"));
  QCOMPARE(Formula(harness, "Bracket/Area").state, std::string("none"));
}

// Switches the language in the open window, so header, action, tooltip and status message must all
// follow without a restart.
void Formulas::theFormulasTextsReadInFrench() {
  StudioHarness harness(kModel);
  harness.Window().findChild<QAction*>("actionFrench")->trigger();
  ParameterFilterModel& rows = harness.Window().TableRows();
  QCOMPARE(rows.headerData(ParameterTableModel::FormulaColumn, Qt::Horizontal).toString(), QString("Formule"));
  QCOMPARE(Action(harness, "actionRecomputeAll")->text(), QString("Tout re&calculer"));
  const QString tip = Cell(harness, "Bracket/Mass", ParameterTableModel::IdColumn).data(Qt::ToolTipRole).toString();
  QVERIFY2(tip.contains(QString::fromUtf8("Périmé : 0.2 kg est enregistré")), qPrintable(tip));
  Action(harness, "actionRecomputeAll")->trigger();
  // With one value the French text uses a true singular, where the English one writes "value(s)".
  QCOMPARE(harness.Window().statusBar()->currentMessage(),
           QString::fromUtf8("Tout recalculer : 1 valeur mise à jour."));
}

// Records accepted, refused and cleared formulas and a Recompute All, then has the runner replay
// them and compares the two products.
void Formulas::aRecordedJournalReplaysTheFormulasInTheRunner() {
  StudioHarness harness(kModel);
  const QString journal = QDir(harness.Folder()).filePath("session.zjl");
  QVERIFY(harness.Window().Recording().Start(journal));
  QVERIFY(EditCell(harness, "Bracket/Area", ParameterTableModel::FormulaColumn, "Length * Width"));
  // A density times a length is not a mass, so this one is refused. The journal must note the
  // expected error right after the command, or a strict replay would have no word that the failure
  // was meant.
  QVERIFY(EditCell(harness, "Bracket/Mass", ParameterTableModel::FormulaColumn, "Density * Length"));
  QTest::keyClick(harness.Window().Table().findChild<FormulaEditor*>("InPlaceEditor"), Qt::Key_Escape);
  // An editor closed with Escape is deleted later, through the event queue. Delivering those
  // deletions now keeps the next search for "InPlaceEditor" from finding the old widget.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Action(harness, "actionRecomputeAll")->trigger();
  QVERIFY(EditCell(harness, "Bracket/Volume", ParameterTableModel::FormulaColumn, ""));
  harness.Window().Recording().Stop();
  const QString text = ReadFile(journal);
  // The line breaks on both sides make each entry match whole lines, and the second entry also
  // proves that the expectation directly follows its command.
  for (const char* line : {"\nformula Bracket/Area \"Length * Width\"\n",
                           "\nformula Bracket/Mass \"Density * Length\"\nexpect errors Formula/Dimension\n",
                           "\nrecompute\n", "\nformula Bracket/Volume none\n"})
    QVERIFY2(text.contains(line), qPrintable(text));

  // The runner, strict, replays it to the product the window holds.
  QFile file(journal);
  // The recording doesn't save the product, so a save is added by hand; the replayed model is then
  // loaded from the journal's folder.
  QVERIFY(file.open(QIODevice::Append));
  file.write("save replayed.zmodel.json\n");
  file.close();
  QProcess runner;
  runner.start(ZUNDREL_RUNNER_PROGRAM, {"replay", "--strict", journal});
  QVERIFY(runner.waitForFinished(30000));
  QVERIFY2(runner.exitCode() == 0, runner.readAllStandardOutput().constData());
  std::string error;
  const auto replayed =
      qor::Product::Load(QDir(harness.Folder()).filePath("replayed.zmodel.json").toStdString(), error);
  QVERIFY2(replayed, error.c_str());
  // Equal texts mean that the formulas and the stored values both agree, including Volume, which
  // lost its formula but kept its value.
  QCOMPARE(replayed->ToText(), harness.Controller().Session().GetProduct()->ToText());
}

QTEST_MAIN(Formulas)
#include "tst_Formulas.moc"
