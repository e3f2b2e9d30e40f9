// The table's exchange with a spreadsheet as engineers use it: an export a spreadsheet opens without
// running anything and saves back unchanged, imports that say what is wrong with a file, pastes that
// land on the rows they were copied from, lists and Booleans set like any value, a decimal comma in
// French, and an export written as every file of the programs is.
#include "MainWindow.h"
#include "ParameterTableActions.h"
#include "ParameterTableModel.h"
#include "StudioTestSupport.h"

#include "Exchange/DelimitedText.h"
#include "Exchange/ParameterExchange.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace studio;
using namespace studio::test;
using namespace zundrel;

namespace {

// The numbers expected below rest on this model: Bracket/Length is 120 mm, Bracket/Width 40 mm,
// Bracket/Slot 20 mm and Bracket/Sheet 1.234567891 mm. ParameterValue gives lengths in metres, so
// 120 mm is compared as 0.12. Changing a value in the model means changing the expected rows here
// as well.
const char* const kModel = "exchange.zmodel.json";

/// Runs LibreOffice Calc without a screen on `file`: converts it to `format` ("fods", or "csv" with
/// its filter options) into `folder`. The CSV is read as Calc's own import reads it by default
/// (comma, double quote, UTF-8, formulas evaluated). "" when it ran, else why not.
QString ConvertWithCalc(const QString& file, const QString& format, const QString& folder) {
  // The search goes through PATH and gives an empty string when nothing is found, which becomes a
  // plain reason instead of a failed start.
  const QString calc = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (calc.isEmpty()) return QStringLiteral("LibreOffice Calc is missing (./scripts/run-tests installs it)");
  QProcess process;
  // A profile of its own, so that it never meets a user's (or another test's) running instance.
  process.start(calc, {QStringLiteral("-env:UserInstallation=file://%1/profile").arg(folder), "--headless",
                       "--infilter=CSV:44,34,76,1", "--convert-to", format, "--outdir", folder, file});
  // The wait is in milliseconds. It also returns false when the process could not start, so that
  // case ends here too.
  if (!process.waitForFinished(120000)) return QStringLiteral("Calc did not finish");
  // Calc names its output after the input, with the ending taken from the format up to its first
  // colon: exported.csv to "fods" gives exported.fods, and "csv:Text - txt - csv (StarCalc):..."
  // gives an ending of csv. A wrong name here would report a good conversion as failed.
  const QString converted =
      QDir(folder).filePath(QFileInfo(file).completeBaseName() + "." + format.section(QLatin1Char(':'), 0, 0));
  // An exit code of 0 is not enough: the output must be there as well, or the caller would go on
  // to read a file that was not written.
  if (process.exitCode() != 0 || !QFileInfo::exists(converted))
    return QStringLiteral("Calc did not convert %1: %2").arg(file, QString::fromUtf8(process.readAllStandardError()));
  return QString();
}

/// The formulas of a flat OpenDocument spreadsheet.
QStringList FormulasOf(const QString& flatDocument) {
  // Stays empty when the document holds no formula, which is the result the export test asks for.
  QStringList formulas;
  // The capture runs to the next double quote. That is the whole formula, because XML writes a
  // quote inside a double-quoted attribute as an entity.
  const QRegularExpression formula(QStringLiteral("table:formula=\"([^\"]*)\""));
  for (const QRegularExpressionMatch& match : formula.globalMatch(ReadFile(flatDocument)))
    formulas << match.captured(1);
  return formulas;
}

// The name is the action's object name in the window. An unknown one gives null, and callers
// trigger the result directly, so a renamed action must be renamed here too.
QAction* Action(StudioHarness& harness, const char* name) {
  return harness.Window().findChild<QAction*>(name);
}

/// Imports `bytes` as a CSV file of the harness's folder: the preview's rows (none when nothing
/// was previewed) and the import's error.
struct Imported {
  // One entry per row of the preview, its cells in the order line, path, field, old, new, outcome.
  std::vector<QStringList> preview;
  QString error;
  bool applied = false;
};
// With the default answer, a preview can be read without its changes being accepted. Tests that
// pass true show that a refusal comes from the import and not from the answer.
Imported Import(StudioHarness& harness, const QByteArray& bytes, bool confirm = false) {
  Imported imported;
  const QString file = QDir(harness.Folder()).filePath("import.csv");
  // A file that cannot be written is reported through the same error field, so a test fails with
  // that reason and not with an odd preview.
  if (!WriteBytes(file, bytes)) {
    imported.error = "cannot write " + file;
    return imported;
  }
  // The answer must be set before ImportFrom, which asks its question while it runs.
  harness.Presenter().SetConfirmAnswer(confirm);
  // Asking an empty question first replaces the rows recorded by an earlier import. Without it, an
  // import that stops before its preview would seem to have shown the previous one.
  harness.Presenter().ConfirmChanges(nullptr, {}, {}, {}, {}, AcceptButton::Enabled);
  imported.applied = harness.Window().TableActions().ImportFrom(file, imported.error);
  imported.preview = harness.Presenter().ConfirmedRows();
  return imported;
}

// One line per row, for the message of a failed check.
QString PreviewText(const std::vector<QStringList>& preview) {
  QStringList rows;
  for (const QStringList& row : preview)
    rows << row.join(QStringLiteral(" | "));
  return rows.join(QStringLiteral("\n"));
}

// The text must be on the clipboard and the rows selected before the action is triggered, since it
// takes both from there. The value column is made current because a text without a header line
// names no column of its own.
void Paste(StudioHarness& harness, const QString& text, const std::vector<std::string>& rows) {
  QApplication::clipboard()->setText(text);
  SelectRows(harness, rows, ParameterTableModel::ValueColumn);
  Action(harness, "actionPasteRows")->trigger();
}

} // namespace

// Each test builds its own harness on kModel, so an edit or an undo step in one cannot reach the
// next, and the order of the tests does not matter.
class Spreadsheet : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void noExportedCellIsAFormula();
  void aSpreadsheetsRoundTripChangesNothing();
  // Qt Test pairs a slot with the one of the same name ending in _data: it runs the data slot
  // first, then the test once for each row. The two names must change together.
  void anImportPreviewsEachChange_data();
  void anImportPreviewsEachChange();
  void anImportRefusesAFileItCannotRead_data();
  void anImportRefusesAFileItCannotRead();
  void copiedRowsPastedAfterASwapKeepTheirParameters();
  void aPasteGoesToTheRowsOfItsIds_data();
  void aPasteGoesToTheRowsOfItsIds();
  void listsAndBooleansAreSetFromACellAndAPaste_data();
  void listsAndBooleansAreSetFromACellAndAPaste();
  void frenchReadsADecimalCommaWhereAPersonTypes();
  void anExportProposesANameAndFollowsTheSaveRules();
  void theRunnerExportsTheFileTheStudioDoes();
};

// Qt Test calls this before the other slots and runs none of them when it fails or skips.
void Spreadsheet::initTestCase() {
  STUDIO_REQUIRE_PLATFORM();
}

// The check has three parts: the export does hold texts that look like formulas, Calc does turn
// such a text into a formula when nothing guards it, and Calc finds none in the export. Without
// the first two, the last could pass for the wrong reason.
void Spreadsheet::noExportedCellIsAFormula() {
  // Texts that begin as formulas in every column: a title "=SUM(1;2)", a type named after a format
  // "=HYPERLINK(...)+", values "-5" and "+33", tolerances "-0.5 / 0.5 mm".
  StudioHarness harness(kModel);
  // Holds the files and Calc's profile, and is removed with all of them at the end of the test.
  QTemporaryDir calc;
  const QString file = QDir(calc.path()).filePath("exported.csv");
  QString error;
  QVERIFY2(harness.Window().TableActions().ExportTo(file, true, error), qPrintable(error));
  const QString exported = ReadFile(file);
  QVERIFY2(exported.contains("HYPERLINK") && exported.contains("=SUM"), qPrintable(exported));
  // The spreadsheet does run what begins as a formula: the check below can fail.
  const QString control = QDir(calc.path()).filePath("control.csv");
  // One cell, =1+1, stands without a guard, so exactly one formula is expected from the same
  // conversion the export goes through.
  QVERIFY(WriteBytes(control, "path,title\r\nBracket/Length,=1+1\r\n"));
  QString ran = ConvertWithCalc(control, "fods", calc.path());
  QVERIFY2(ran.isEmpty(), qPrintable(ran));
  QCOMPARE(FormulasOf(QDir(calc.path()).filePath("control.fods")).size(), 1);

  ran = ConvertWithCalc(file, "fods", calc.path());
  QVERIFY2(ran.isEmpty(), qPrintable(ran));
  const QString document = QDir(calc.path()).filePath("exported.fods");
  // A document that came out empty or cut short would have no formulas either, so a row's path is
  // looked for first.
  QVERIFY2(ReadFile(document).contains("Bracket/Arm/Width"), "Calc read every row");
  QCOMPARE(FormulasOf(document), QStringList());
}

void Spreadsheet::aSpreadsheetsRoundTripChangesNothing() {
  // Opened and saved again by a spreadsheet: every text quoted, Booleans in capitals, numbers as
  // it writes them, no byte order mark, LF line ends; the guards' apostrophes kept.
  StudioHarness harness(kModel);
  // The whole model as text, compared at the end so that a change in any field it holds shows, not
  // only in the values.
  const std::string before = harness.Controller().Session().ModelText();
  QTemporaryDir calc;
  const QString file = QDir(calc.path()).filePath("parameters.csv");
  QString error;
  QVERIFY2(harness.Window().TableActions().ExportTo(file, true, error), qPrintable(error));
  // The output must go to another folder. It is again called parameters.csv, so beside the input
  // it would overwrite it, and the check that the output exists would be met by the input itself.
  const QString saved = QDir(calc.path()).filePath("saved");
  QVERIFY(QDir().mkpath(saved));
  const QString ran = ConvertWithCalc(file, "csv:Text - txt - csv (StarCalc):44,34,76,1", saved);
  QVERIFY2(ran.isEmpty(), qPrintable(ran));
  const QString written = ReadFile(QDir(saved).filePath("parameters.csv"));
  // The export writes Booleans in lower case, so capitals show that this text was written by Calc
  // and is not the exported file read back.
  QVERIFY2(written.contains(",TRUE,") && written.contains(",FALSE,"), qPrintable(written));

  // The import is confirmed on purpose: if a cell were taken for a change, it would be applied and
  // the model's text would differ below.
  const Imported imported = Import(harness, written.toUtf8(), true);
  QVERIFY2(imported.error.isEmpty(), qPrintable(imported.error));
  QVERIFY2(imported.preview.empty(), qPrintable(PreviewText(imported.preview)));
  QVERIFY2(harness.Controller().GetStatus().contains("changes nothing"), qPrintable(harness.Controller().GetStatus()));
  QCOMPARE(harness.Controller().Session().ModelText(), before);
  // An import that changes nothing must not leave an empty step for the user to undo.
  QVERIFY(!harness.Controller().CanUndo());
}

void Spreadsheet::anImportPreviewsEachChange_data() {
  // The names and types given here must match the QFETCH lines of the test, which look the columns
  // up at run time.
  QTest::addColumn<QByteArray>("file");
  // Each row of the preview: line | path | field | old | new | outcome (its beginning).
  QTest::addColumn<QStringList>("preview");
  QTest::newRow("CR line ends") << QByteArray("path,value\rBracket/Width,45 mm\r")
                                << QStringList{"2 | Bracket/Width | value | 40 mm | 45 mm | changes"};
  QTest::newRow("LF and CRLF in one file")
      << QByteArray("path,value\nBracket/Width,45 mm\r\nBracket/Sheet,2 mm\n")
      << QStringList{"2 | Bracket/Width | value | 40 mm | 45 mm | changes",
                     "3 | Bracket/Sheet | value | 1.234567891 mm | 2 mm | changes"};
  // The preview shows the new value as the file spells it, and the old one as the model does.
  QTest::newRow("Booleans in any case") << QByteArray("path,value\nBracket/Painted,FALSE\nBracket/Sealed,True\n")
                                        << QStringList{"2 | Bracket/Painted | value | true | FALSE | changes",
                                                       "3 | Bracket/Sealed | value | false | True | changes"};
  // TRUE is the value true that Painted already has, so there is no row to preview and nothing to
  // apply.
  QTest::newRow("a Boolean's own literal in capitals")
      << QByteArray("path,value\nBracket/Painted,TRUE\n") << QStringList{};
  QTest::newRow("one of the authorized values")
      << QByteArray("path,value\nBracket/Material,Brass\nBracket/Slot,30 mm\nBracket/Offset,-2.5\n")
      << QStringList{"2 | Bracket/Material | value | Steel | Brass | changes",
                     "3 | Bracket/Slot | value | 20 mm | 30 mm | changes",
                     "4 | Bracket/Offset | value | -1.5 | -2.5 | changes"};
  QTest::newRow("a value that is not one of them")
      << QByteArray("path,value\nBracket/Material,Copper\n")
      << QStringList{"2 | Bracket/Material | value | Steel | Copper | refused: \"Copper\" is not one of: Steel, "
                     "Aluminium, Brass"};
  // Two cells are empty but one row is expected: emptying the title is a change, while the empty
  // description changes nothing.
  QTest::newRow("an empty cell empties its field")
      << QByteArray("path,title,description\nBracket/Width,,\n")
      << QStringList{"2 | Bracket/Width | title | Width | (empty) | changes"};
  // The leading apostrophe is the export's guard. It is taken off on the way in, so '=A1 becomes
  // the title =A1.
  QTest::newRow("a guarded text") << QByteArray("path,title\nBracket/Width,'=A1\n")
                                  << QStringList{"2 | Bracket/Width | title | Width | =A1 | changes"};
  QTest::newRow("a parameter of an aggregation")
      << QByteArray("path,value\nBracket/HolePattern/PitchX,90 mm\n")
      << QStringList{"2 | Bracket/HolePattern/PitchX | value | 80 mm | 90 mm | changes"};
  // Both lines reach the same parameter and ask for 130 mm, so the change is listed once, under
  // the first.
  QTest::newRow("an instance that agrees with its parameter")
      << QByteArray("path,value\nBracket/Length,130 mm\nBracket/Arm/LengthRef,130 mm\n")
      << QStringList{"2 | Bracket/Length | value | 120 mm | 130 mm | changes"};
  QTest::newRow("an instance that does not")
      << QByteArray("path,value\nBracket/Length,130 mm\nBracket/Arm/LengthRef,140 mm\n")
      << QStringList{"2 | Bracket/Length | value | 120 mm | 130 mm | changes",
                     "3 | Bracket/Arm/LengthRef | value | 120 mm | 140 mm | refused: a navigation instance of "
                     "Bracket/Length, whose line 2 asks for another value"};
  // With no line for Bracket/Length to contradict it, the value given through the instance is
  // accepted.
  QTest::newRow("an instance alone") << QByteArray("path,value\nBracket/Arm/LengthRef,140 mm\n")
                                     << QStringList{"2 | Bracket/Arm/LengthRef | value | 120 mm | 140 mm | changes"};
  QTest::newRow("a path that names nothing")
      << QByteArray("path,value\nBracket/Nothing,1\n")
      << QStringList{"2 | Bracket/Nothing | value | (empty) | 1 | refused: no parameter at this path"};
}

// The expected rows serve twice: they are compared with the preview, and the number of changes
// counted from them says what the button, the status and the undo step must show.
void Spreadsheet::anImportPreviewsEachChange() {
  QFETCH(QByteArray, file);
  QFETCH(QStringList, preview);
  StudioHarness harness(kModel);
  const std::string before = harness.Controller().Session().ModelText();
  const Imported imported = Import(harness, file, true);
  QVERIFY2(imported.error.isEmpty(), qPrintable(imported.error));
  QStringList shown;
  for (const QStringList& row : imported.preview)
    shown << row.join(QStringLiteral(" | "));
  // The sizes are compared first because a failed QCOMPARE leaves the test, which keeps shown[row]
  // in range in the loop.
  QCOMPARE(shown.size(), preview.size());
  for (qsizetype row = 0; row < preview.size(); ++row)
    QVERIFY2(shown[row].startsWith(preview[row]), qPrintable(shown[row] + "\n  expected " + preview[row]));
  // A refused row ends with its reason, so it is not counted: one row ending in "| changes" and
  // one refused give 1.
  const int changes = static_cast<int>(std::count_if(
      preview.begin(), preview.end(), [](const QString& row) { return row.endsWith(QLatin1String("| changes")); }));
  // The Apply button counts what it would apply, and is there only when something would be.
  if (!preview.isEmpty()) {
    // This is checked only where rows are expected, since with none the last question recorded is
    // the empty one asked by Import.
    QCOMPARE(harness.Presenter().ConfirmedAccept(), QStringLiteral("Apply the changes (%1)").arg(changes));
    QCOMPARE(harness.Presenter().ConfirmedAcceptEnabled(), changes > 0);
  }
  // What the preview promised is what the module did, as one step.
  QCOMPARE(imported.applied, changes > 0);
  // The answer was yes, so an unchanged model here shows that there was nothing to apply, not that
  // it was declined.
  if (changes == 0) {
    QCOMPARE(harness.Controller().Session().ModelText(), before);
    return;
  }
  QVERIFY2(harness.Controller().GetStatus().startsWith(QStringLiteral("Imported: %1 changed").arg(changes)),
           qPrintable(harness.Controller().GetStatus()));
  // One undo must bring back the whole model, and leave no further step. An import that made a
  // step for each row would fail on the next line.
  QVERIFY(harness.Controller().Undo());
  QVERIFY(!harness.Controller().CanUndo());
  QCOMPARE(harness.Controller().Session().ModelText(), before);
}

void Spreadsheet::anImportRefusesAFileItCannotRead_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QString>("error");
  // The column counts from 1: "Bracket/Width," takes 14 places and "Largeur " 8 more, so the byte
  // stands at 23.
  QTest::newRow("a Latin-1 byte") << QByteArray(
                                         "path,title\r\nBracket/Length,Length\r\nBracket/Width,Largeur \xE9troite\r\n")
                                  << "line 3, column 23: byte 0xE9 is not UTF-8 text (save the file as UTF-8)";
  // The NUL is added as a character because a QByteArray made from a literal would stop at it.
  // "Bracket/Width,Wi" is 16 bytes long, which puts it at column 17.
  QTest::newRow("a NUL byte") << QByteArray("path,title\nBracket/Width,Wi") + '\0' + QByteArray("dth\n")
                              << "line 2, column 17: a NUL byte, which no text holds";
  // Column names are compared without regard to case, so value and Value are the same column
  // twice. The letters are those a spreadsheet shows above them.
  QTest::newRow("a column named twice") << QByteArray("path,value,title,Value\nBracket/Width,45 mm,Width,50 mm\n")
                                        << "line 1: columns 2 (B) and 4 (D) are both 'value': keep one of them";
  QTest::newRow("a column of another name")
      << QByteArray("path,valeur\nBracket/Width,45 mm\n")
      << "line 1: column 2 (B) 'valeur' is not one of: path, id, title, value, unit, role, description, type, "
         "limits, tolerances, precisions, formula";
  // The repeated rows are not neighbours, and the valid Length row between them is not applied
  // either.
  QTest::newRow("two rows of one path")
      << QByteArray("path,value\nBracket/Width,45 mm\nBracket/Length,130 mm\nBracket/Width,50 mm\n")
      << "lines 2 and 4 both name Bracket/Width: keep one of them";
  // An id column does not replace the path in a file, unlike in a paste, where ids are enough to
  // find the selected rows.
  QTest::newRow("no path") << QByteArray("id,value\nWidth,45 mm\n") << "line 1: no column named \"path\"";
}

void Spreadsheet::anImportRefusesAFileItCannotRead() {
  QFETCH(QByteArray, file);
  QFETCH(QString, error);
  StudioHarness harness(kModel);
  const std::string before = harness.Controller().Session().ModelText();
  // The answer is yes, so what keeps the model unchanged is the refusal itself.
  const Imported imported = Import(harness, file, true);
  QVERIFY(!imported.applied);
  // The message has text of its own before the reason, so only its end is compared, from the colon
  // on.
  QVERIFY2(imported.error.endsWith(": " + error), qPrintable(imported.error));
  // These faults are found before any question is asked: the user is not shown part of a file that
  // cannot be imported.
  QVERIFY(imported.preview.empty());
  QCOMPARE(harness.Controller().Session().ModelText(), before);
}

void Spreadsheet::copiedRowsPastedAfterASwapKeepTheirParameters() {
  // Length and Width copied; Length changed, then moved below Width; the copy pasted on both rows
  // gives each its own value back.
  StudioHarness harness(kModel);
  // Copied before anything changes, so the clipboard holds 120 mm for Length and 40 mm for Width.
  SelectRows(harness, {"Bracket/Length", "Bracket/Width"}, ParameterTableModel::IdColumn);
  Action(harness, "actionCopyRows")->trigger();
  // This gives the paste something to restore: Length goes from 120 to 130 mm after the copy.
  QVERIFY(EditCell(harness, "Bracket/Length", ParameterTableModel::ValueColumn, "130"));
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.13);
  harness.SelectParameter("Bracket/Length");
  // The move swaps the two rows. A paste that went by position would now give Width 120 mm and
  // Length 40 mm.
  Action(harness, "actionMoveDown")->trigger();
  QCOMPARE(harness.Window().TableModel().PathAt(0), std::string("Bracket/Width"));

  SelectRows(harness, {"Bracket/Width", "Bracket/Length"}, ParameterTableModel::ValueColumn);
  Action(harness, "actionPasteRows")->trigger();
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.12);
  QCOMPARE(harness.ParameterValue("Bracket/Width"), 0.04);
  // One change and not two, because Width was still at its copied value of 40 mm.
  QVERIFY2(harness.Controller().GetStatus().startsWith("Pasted: 1 changed"),
           qPrintable(harness.Controller().GetStatus()));
}

void Spreadsheet::aPasteGoesToTheRowsOfItsIds_data() {
  QTest::addColumn<QString>("clipboard");
  QTest::addColumn<QStringList>("selected");
  QTest::addColumn<double>("length");
  QTest::addColumn<double>("width");
  // The lengths before it are in metres and are the values expected after the paste; for a refused
  // one they are the model's own, 0.12 and 0.04.
  QTest::addColumn<QString>("refusal"); // "" when the paste is made
  QTest::newRow("ids in another order than the rows")
      << "id\tvalue\nWidth\t45 mm\nLength\t130 mm\n"
      << QStringList{"Bracket/Length", "Bracket/Width"} << 0.13 << 0.045 << "";
  // Length is selected but not in the text, so it keeps 120 mm.
  QTest::newRow("an id among others selected") << "id\ttitle\tvalue\nWidth\tWidth\t45 mm\n"
                                               << QStringList{"Bracket/Length", "Bracket/Width"} << 0.12 << 0.045 << "";
  // The Width row is good by itself, yet 40 mm stays: one unknown id refuses the whole paste. The
  // header is row 1, so Sheet is row 2.
  QTest::newRow("an id that is not selected")
      << "id\tvalue\nSheet\t2 mm\nWidth\t45 mm\n"
      << QStringList{"Bracket/Length", "Bracket/Width"} << 0.12 << 0.04 << "row 2: no selected row has the id Sheet";
  QTest::newRow("rows without ids, as many as selected")
      << "130 mm\n45 mm\n"
      << QStringList{"Bracket/Length", "Bracket/Width"} << 0.13 << 0.045 << "";
  // Without ids the rows can be matched by order alone, so two rows for three places are refused
  // rather than filling the first two.
  QTest::newRow("rows without ids, fewer than selected")
      << "130 mm\n45 mm\n"
      << QStringList{"Bracket/Length", "Bracket/Width", "Bracket/Sheet"} << 0.12 << 0.04
      << "2 rows pasted into 3 selected rows";
  // A single row is the exception to the matching count: it goes into both selected rows.
  QTest::newRow("one row into every row selected")
      << "145 mm" << QStringList{"Bracket/Length", "Bracket/Width"} << 0.145 << 0.145 << "";
}

void Spreadsheet::aPasteGoesToTheRowsOfItsIds() {
  QFETCH(QString, clipboard);
  QFETCH(QStringList, selected);
  QFETCH(double, length);
  QFETCH(double, width);
  QFETCH(QString, refusal);
  StudioHarness harness(kModel);
  std::vector<std::string> rows;
  for (const QString& path : selected)
    rows.push_back(path.toStdString());
  Paste(harness, clipboard, rows);
  QCOMPARE(harness.ParameterValue("Bracket/Length"), length);
  QCOMPARE(harness.ParameterValue("Bracket/Width"), width);
  const std::vector<RecordingPresenter::Shown>& shown = harness.Presenter().GetShown();
  if (refusal.isEmpty()) {
    // The choice in the message keeps front() from being called on an empty list, which is the
    // expected case here.
    QVERIFY2(shown.empty(), qPrintable(shown.empty() ? QString() : shown.front().text));
    QVERIFY(harness.Controller().CanUndo());
    return;
  }
  // Refused whole, with why: nothing changed, nothing to undo.
  QCOMPARE(shown.size(), std::size_t(1));
  QVERIFY2(shown.front().text.startsWith("Paste refused; nothing changed.") && shown.front().text.contains(refusal),
           qPrintable(shown.front().text));
  QVERIFY(!harness.Controller().CanUndo());
}

void Spreadsheet::listsAndBooleansAreSetFromACellAndAPaste_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("stored"); // the value field as stored, "" when refused
  // Every case runs both ways. The beginning of the row's name, cell or paste, is what the test
  // reads to choose the way, so it must stay first.
  for (const char* way : {"cell", "paste"}) {
    QTest::addRow("%s: one of authorized texts", way) << "Bracket/Material"
                                                      << "Brass"
                                                      << "\"Brass\"";
    // A number without a unit is read in the display unit, millimetres, and stored in metres: 30
    // becomes 0.03.
    QTest::addRow("%s: one of authorized lengths, in the display unit", way) << "Bracket/Slot"
                                                                             << "30"
                                                                             << "0.03";
    // 1 cm is 10 mm, one of the authorized lengths, and must be recognised although it is written
    // in another unit.
    QTest::addRow("%s: one of authorized lengths, in another unit", way) << "Bracket/Slot"
                                                                         << "1 cm"
                                                                         << "0.01";
    QTest::addRow("%s: a Boolean's literal", way) << "Bracket/Painted"
                                                  << "false"
                                                  << "false";
    QTest::addRow("%s: a Boolean's literal in capitals", way) << "Bracket/Sealed"
                                                              << "TRUE"
                                                              << "true";
    QTest::addRow("%s: a text that is not authorized", way) << "Bracket/Material"
                                                            << "Copper"
                                                            << "";
    // 25 mm is a valid length but is not in the list, so it is refused like a wrong text.
    QTest::addRow("%s: a length that is not authorized", way) << "Bracket/Slot"
                                                              << "25"
                                                              << "";
    QTest::addRow("%s: a word that is no Boolean", way) << "Bracket/Painted"
                                                        << "maybe"
                                                        << "";
  }
}

void Spreadsheet::listsAndBooleansAreSetFromACellAndAPaste() {
  QFETCH(QString, path);
  QFETCH(QString, typed);
  QFETCH(QString, stored);
  StudioHarness harness(kModel);
  const std::string before = harness.ParameterField(path.toStdString(), "value");
  const QString journal = QDir(harness.Folder()).filePath("recorded.zjl");
  // Recording starts before the value is entered so that the journal holds the command from its
  // beginning.
  QVERIFY(harness.Window().Recording().Start(journal));
  // EditCell must return true for the refused values as well, so its result says that the cell was
  // edited, not that the value was stored.
  if (QString(QTest::currentDataTag()).startsWith("cell")) {
    QVERIFY(EditCell(harness, path.toStdString(), ParameterTableModel::ValueColumn, typed));
  } else {
    Paste(harness, typed, {path.toStdString()});
  }
  // Stopped before the journal is read below.
  harness.Window().Recording().Stop();
  // A refusal must end the command too, or the next edit would find it still running.
  QVERIFY(!harness.Controller().Session().IsCommandRunning());
  QVERIFY2(!harness.FrontDialog(), "the panel never shows");
  const QString value = QString::fromStdString(harness.ParameterField(path.toStdString(), "value"));
  if (stored.isEmpty()) {
    // A refused value leaves the old one in place, and the user is told why.
    QCOMPARE(value.toStdString(), before);
    QVERIFY(!harness.Presenter().GetShown().empty());
    QVERIFY2(harness.Presenter().GetShown().back().text.contains("is not one of"),
             qPrintable(harness.Presenter().GetShown().back().text));
    return;
  }
  // The stored form is compared, quotes included, so the text "Brass", the number 0.03 and the
  // Boolean true are told apart.
  QCOMPARE(value, stored);
  // The journal chooses the panel's line, as a person would.
  QVERIFY2(ReadFile(journal).contains(QRegularExpression("\nchoose (BooleanCombo|AuthValuesCombo) \\d\nok\n")),
           qPrintable(ReadFile(journal)));
}

void Spreadsheet::frenchReadsADecimalCommaWhereAPersonTypes() {
  StudioHarness harness(kModel);
  harness.Window().SetLanguage("fr");
  // The window hears of its new language through posted events, as after a click in the menu.
  QApplication::processEvents();
  // 80,5 without a unit is 80.5 mm, stored as 0.0805.
  QVERIFY(EditCell(harness, "Bracket/Length", ParameterTableModel::ValueColumn, "80,5"));
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.0805);
  Paste(harness, "45,5 mm", {"Bracket/Width"});
  QCOMPARE(harness.ParameterValue("Bracket/Width"), 0.0455);
  // A point still reads, and a file stays in C notation: a comma there is refused by the module.
  Paste(harness, "46.5", {"Bracket/Width"});
  // The same field takes 46.5 with a point while the window is in French, so both marks are read
  // where a person types.
  QCOMPARE(harness.ParameterValue("Bracket/Width"), 0.0465);
  // The quotes keep the comma inside the cell, since in a CSV file it would otherwise start a new
  // one. Both rows are meant to be refused: one for its comma, one for its path.
  const Imported imported = Import(harness, "path,value\nBracket/Width,\"47,5 mm\"\nBracket/Rien,1\n");
  QVERIFY2(imported.error.isEmpty(), qPrintable(imported.error));
  QCOMPARE(imported.preview.size(), std::size_t(2));
  // The preview speaks French, its reasons included, and offers nothing to apply.
  QVERIFY2(imported.preview[0][5].startsWith(QString::fromUtf8("refusé")), qPrintable(imported.preview[0][5]));
  // Cell 5 is the outcome, the last of the six.
  QCOMPARE(imported.preview[1][5], QString::fromUtf8("refusé : aucun paramètre à ce chemin"));
  QCOMPARE(harness.Presenter().ConfirmedAccept(), QStringLiteral("Appliquer les modifications (0)"));
  QVERIFY(!harness.Presenter().ConfirmedAcceptEnabled());
  // Still the 46.5 mm of the last paste: 47,5 was not taken as 47.5.
  QCOMPARE(harness.ParameterValue("Bracket/Width"), 0.0465);
  // The export writes C notation too: a point, and the Booleans' own literals.
  const QString file = QDir(harness.Folder()).filePath("french.csv");
  QString error;
  QVERIFY2(harness.Window().TableActions().ExportTo(file, false, error), qPrintable(error));
  const QString exported = ReadFile(file);
  // The window is still in French here, so the point in 46.5 mm and the literal true do not follow
  // its language.
  QVERIFY2(exported.contains("Bracket/Width,Width,Width,46.5 mm,") &&
               exported.contains("Bracket/Painted,Painted,Painted,true,"),
           qPrintable(exported));
}

void Spreadsheet::anExportProposesANameAndFollowsTheSaveRules() {
  StudioHarness harness(kModel);
  QTemporaryDir folder;
  // A name without an ending gets ".csv"; the name proposed is the product's, beside its file.
  harness.Presenter().SetSaveFile(QDir(folder.path()).filePath("mine"));
  Action(harness, "actionExportParameters")->trigger();
  // The whole ending .zmodel.json is replaced, not just .json: exchange.zmodel.json proposes
  // exchange.csv.
  QCOMPARE(harness.Presenter().ProposedFile(), QDir(harness.Folder()).filePath("exchange.csv"));
  QVERIFY(QFileInfo(QDir(folder.path()).filePath("mine.csv")).isFile());

  // Through a link to the file it names; never over a FIFO or a file with other hard links.
  const QString target = QDir(folder.path()).filePath("target.csv");
  // Old content makes it visible that the export reached the target and not another file.
  QVERIFY(WriteBytes(target, "old"));
  const QString link = QDir(folder.path()).filePath("link.csv");
  QVERIFY(QFile::link(target, link));
  QString error;
  QVERIFY2(harness.Window().TableActions().ExportTo(link, false, error), qPrintable(error));
  // A save that moved a new file onto the path it was given would replace the link itself. The
  // link must remain and its target hold the export.
  QVERIFY(QFileInfo(link).isSymLink());
  QVERIFY(ReadFile(target).contains("Bracket/Length"));

  const QByteArray fifo = QDir(folder.path()).filePath("fifo.csv").toLocal8Bit();
  QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
  // Opening a FIFO for writing waits until something reads it, so an export that tried would hang
  // this test instead of failing it.
  QVERIFY(!harness.Window().TableActions().ExportTo(QString::fromLocal8Bit(fifo), false, error));
  struct stat after {};
  // lstat looks at the path itself, without following a link, so it shows what stands there now.
  QCOMPARE(::lstat(fifo.constData(), &after), 0);
  QVERIFY2(S_ISFIFO(after.st_mode), "the FIFO stays a FIFO");

  const QString linked = QDir(folder.path()).filePath("linked.csv");
  // The file now has two names. Replacing it under one would leave the old content under the
  // other, so the export is refused and the reason mentions the link.
  QCOMPARE(::link(target.toLocal8Bit().constData(), linked.toLocal8Bit().constData()), 0);
  QVERIFY(!harness.Window().TableActions().ExportTo(target, false, error));
  QVERIFY2(error.contains("link"), qPrintable(error));
}

void Spreadsheet::theRunnerExportsTheFileTheStudioDoes() {
  // Both programs write the file through one exchange: byte for byte the same, for a script to
  // read as a person's export.
  QVERIFY2(QFileInfo::exists(ZUNDREL_RUNNER_PROGRAM), "the zundrel runner is not built");
  // The product is not edited, so the model file the runner reads is the same product the studio
  // exports.
  StudioHarness harness(kModel);
  const QString file = QDir(harness.Folder()).filePath("studio.csv");
  QString error;
  QVERIFY2(harness.Window().TableActions().ExportTo(file, true, error), qPrintable(error));
  QProcess runner;
  // The dash sends the table to standard output, where the test collects it.
  runner.start(ZUNDREL_RUNNER_PROGRAM, {"table", "export", harness.ModelFile(), "-"});
  QVERIFY(runner.waitForFinished(60000));
  QCOMPARE(runner.exitCode(), 0);
  QFile studio(file);
  QVERIFY(studio.open(QIODevice::ReadOnly));
  // Bytes are compared, not decoded text, so a difference in line ends, a byte order mark or
  // encoding fails the test as well.
  QCOMPARE(runner.readAllStandardOutput(), studio.readAll());
}

// Supplies a main function with a QApplication, which the windows and the clipboard need. The
// include after it brings in the meta-object code for a Q_OBJECT class defined in a source file.
QTEST_MAIN(Spreadsheet)
#include "tst_Spreadsheet.moc"
