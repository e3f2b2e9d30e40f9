// The further magnitudes of the unit table in the studio: each shown in its display unit, typed in
// its cell with a unit symbol of its own (symbols with digits, '/' and '.'), exchanged as CSV, named
// in French in the panel's unit combo, and explained when a typed value is refused.
#include "FieldHints.h"
#include "ParameterTableActions.h"
#include "ParameterTableModel.h"
#include "ParameterFilterModel.h"
#include "StudioTestSupport.h"

#include "Framework/QORVid.h"
#include "Platform/UiModel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTranslator>

using namespace studio;
using namespace studio::test;

namespace {

// The index belongs to the filter model, whose rows are the ones the table shows, so it can be
// given to the table's selection model as it is.
QModelIndex Cell(StudioHarness& harness, const std::string& path, int column) {
  ParameterFilterModel& rows = harness.Window().TableRows();
  return rows.index(rows.RowOf(path), column);
}

QString ValueCell(StudioHarness& harness, const std::string& path) {
  return Cell(harness, path, ParameterTableModel::ValueColumn).data().toString();
}

/// Types `text` into the value cell of `path` and presses Enter, as a user would.
void EditValueCell(StudioHarness& harness, const std::string& path, const QString& text) {
  QTableView& table = harness.Window().Table();
  table.setFocus();
  // The cell has to be current first, since edit() below opens its editor on the current index.
  table.selectionModel()->setCurrentIndex(Cell(harness, path, ParameterTableModel::ValueColumn),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  table.edit(table.currentIndex());
  auto* editor = table.findChild<QLineEdit*>("InPlaceEditor");
  QVERIFY(editor);
  editor->selectAll();
  // The old text, unit included, is removed first, so the unit typed in `text` is the one that
  // gets read.
  QTest::keyClick(editor, Qt::Key_Backspace);
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  // Lets work queued by the Return key run before the caller reads the value or the cell.
  QTest::qWait(0);
  QApplication::processEvents();
}

// Replaces the whole content. The file is closed when `out` goes out of scope, so a reader called
// afterwards finds the complete text.
void WriteFile(const QString& file, const QString& text) {
  QFile out(file);
  QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  out.write(text.toUtf8());
}

} // namespace

// The cases work on the pump model, each with a harness of its own, so an edited value does not
// carry over to the next case or data row.
class Magnitudes : public QObject {
  Q_OBJECT

private slots:
  // Being init and not initTestCase, this runs before each test and each data row.
  void init() { STUDIO_REQUIRE_PLATFORM(); }
  void eachShowsInItsUnitAndTakesItsSymbols_data();
  void eachShowsInItsUnitAndTakesItsSymbols();
  void exportThenImportKeepsThemAndReadsTheirUnits();
  void everyUnitHasItsFrenchName();
  void aRefusedValueNamesItsUnits();
};

// Each row types a unit other than the one displayed. The value is stored in the SI unit and shown
// again in the display unit: 2 cm2 is stored as 0.0002 m2 and shown as 200 mm2, and 350 kPa is
// stored as 350000 Pa and shown as 3.5 bar.
void Magnitudes::eachShowsInItsUnitAndTakesItsSymbols_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<double>("stored");
  QTest::addColumn<QString>("shownAfter");
  QTest::newRow("an area") << "Pump/Section" << "123 mm2" << "2 cm2" << 0.0002 << "200 mm2";
  QTest::newRow("a volume") << "Pump/Tank" << "50 l" << "0.1 m3" << 0.1 << "100 l";
  QTest::newRow("a density") << "Pump/Density" << "7850 kg/m3" << "2.7 g/cm3" << 2700.0 << "2700 kg/m3";
  QTest::newRow("a force") << "Pump/Thrust" << "1000 N" << "2.5 kN" << 2500.0 << "2500 N";
  QTest::newRow("a pressure") << "Pump/Outlet" << "2 bar" << "350 kPa" << 350000.0 << "3.5 bar";
  QTest::newRow("a torque") << "Pump/Torque" << "12 N.m" << "1500 N.mm" << 1.5 << "1.5 N.m";
  QTest::newRow("a frequency") << "Pump/Speed" << "50 Hz" << "1.2 kHz" << 1200.0 << "1200 Hz";
}

void Magnitudes::eachShowsInItsUnitAndTakesItsSymbols() {
  QFETCH(QString, path);
  QFETCH(QString, shown);
  QFETCH(QString, typed);
  QFETCH(double, stored);
  QFETCH(QString, shownAfter);
  StudioHarness harness("magnitudes.zmodel.json");
  QCOMPARE(ValueCell(harness, path.toStdString()), shown);
  EditValueCell(harness, path.toStdString(), typed);
  // Checked before the value, so that a refused entry fails with the warning's own text and not
  // with a mere mismatch of numbers.
  QVERIFY2(harness.Warnings().isEmpty(), qPrintable(harness.Warnings().join('\n')));
  QCOMPARE(harness.ParameterValue(path.toStdString()), stored);
  QCOMPARE(ValueCell(harness, path.toStdString()), shownAfter);
}

void Magnitudes::exportThenImportKeepsThemAndReadsTheirUnits() {
  StudioHarness harness("magnitudes.zmodel.json");
  const std::string before = harness.Controller().Session().ModelText();
  const QString file = QDir(harness.Folder()).filePath("pump.csv");
  QString error;
  QVERIFY2(harness.Window().TableActions().ExportTo(file, true, error), qPrintable(error));
  QString text = ReadFile(file);
  QVERIFY2(text.contains(",kg/m3,") && text.contains(",N.m,") && text.contains(",m/s,"),
           qPrintable(text));
  // Answers the import's confirmation in advance, as nobody is there to click.
  harness.Presenter().SetConfirmAnswer(true);
  // False with an empty error means that the file held nothing to change, which is what an
  // untouched export has to give.
  QVERIFY(!harness.Window().TableActions().ImportFrom(file, error));
  QVERIFY2(error.isEmpty(), qPrintable(error));
  QCOMPARE(harness.Controller().Session().ModelText(), before);

  // A value written with another unit of its magnitude is read with it.
  QVERIFY(text.contains("Pump/Torque,Torque,,12 N.m"));
  text.replace("Pump/Torque,Torque,,12 N.m", "Pump/Torque,Torque,,2500 N.mm");
  WriteFile(file, text);
  QVERIFY2(harness.Window().TableActions().ImportFrom(file, error), qPrintable(error));
  // 2500 N.mm is 2.5 N.m, although the exported row had its value in N.m.
  QCOMPARE(harness.ParameterValue("Pump/Torque"), 2.5);
}

// The translator is loaded but not installed, so the panels stay in English and their unit names
// serve as the keys to look up in the French catalog.
void Magnitudes::everyUnitHasItsFrenchName() {
  QTranslator french;
  QVERIFY(french.load(QStringLiteral(":/i18n/zundrel-studio_fr.qm")));
  StudioHarness harness("magnitudes.zmodel.json");
  for (const char* path : {"Pump/Section", "Pump/Tank", "Pump/Density", "Pump/Thrust", "Pump/Outlet", "Pump/Torque",
                           "Pump/Flow", "Pump/Speed"}) {
    harness.SelectParameter(path);
    harness.Window().findChild<QAction*>("actionEdit")->trigger();
    QVERIFY(harness.FrontDialog());
    auto* combo = static_cast<QORVidCtlBaseCombo*>(
        qor::FindWidget(*qor::FrontDialog()->GetApplicativeWidget(), "DisplayUnitCombo"));
    QVERIFY(combo);
    // At least two units, so that the loop below cannot pass on an empty or single-line combo.
    QVERIFY(combo->GetLineCount() >= 2);
    for (int line = 0; line < combo->GetLineCount(); ++line) {
      // "newton metre (N.m)": the unit's name before its symbol.
      const QString text = QString::fromStdString(combo->GetLine(line).Utf8());
      // Cuts at the last " (", so "newton metre (N.m)" gives "newton metre", and a parenthesis
      // within the name itself would be kept.
      const QString name = text.left(text.lastIndexOf(QStringLiteral(" (")));
      // translate() returns an empty string for a text the catalog does not have.
      QVERIFY2(!french.translate("UnitNames", name.toUtf8().constData()).isEmpty(), qPrintable(name));
    }
    // The panel is closed before the next parameter's is opened, so FrontDialog() finds the new
    // one.
    harness.FrontDialog()->reject();
    QApplication::processEvents();
  }
}

// The explanation is asked for directly, without opening a panel. It lists the units of the
// parameter's own magnitude, so Density and Speed give different lists.
void Magnitudes::aRefusedValueNamesItsUnits() {
  StudioHarness harness("magnitudes.zmodel.json");
  const qor::Product& product = *harness.Controller().Session().GetProduct();
  QCOMPARE(ExpectedInField(product, "Pump/Density", "PlmParamValueEditor"),
           QString("a number, optionally with one of the units kg/m3, g/cm3"));
  QCOMPARE(ExpectedInField(product, "Pump/Speed", "PlmParamValueEditor"),
           QString("a number, optionally with one of the units Hz, kHz, rpm"));
}

QTEST_MAIN(Magnitudes)
#include "tst_Magnitudes.moc"
