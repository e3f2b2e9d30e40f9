// The studio's cell edits, pastes and imports run through the module's panel: what the user did
// not change there is kept as stored, also the fields the panel does not show.
#include "ParameterFilterModel.h"
#include "ParameterTableModel.h"
#include "StudioTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace studio;
using namespace studio::test;

namespace {

/// A length of multiple values that also stores authorized values, which its panel never shows.
constexpr const char* kModel = R"({
  "format": "zundrel-model",
  "version": 1,
  "root": {
    "id": "Part",
    "title": "Part",
    "parameters": [
      { "id": "Spans", "type": "LengthParameter", "title": "Spans", "valueMode": 2, "displayUnit": "mm",
        "multiple": [0.01, 0.02], "authorized": [0.01, 0.02, 0.03],
        "tolerances": { "min": 0, "max": 2, "percent": false } }
    ],
    "children": [],
    "publications": []
  }
})";

// Maps a parameter path to its cell in the filtered rows the table shows.
QModelIndex Cell(StudioHarness& harness, const std::string& path, int column) {
  ParameterFilterModel& rows = harness.Window().TableRows();
  return rows.index(rows.RowOf(path), column);
}

} // namespace

// Opens a model whose parameter stores more than its panel shows, changes one field through the
// table and checks that the others survive.
class KeptFields : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void aPastedTitleKeepsTheListsThePanelDoesNotShow();

private:
  // Holds the model file for as long as the test object lives and is removed along with it.
  QTemporaryDir _folder;
};

// Runs once, before the tests; without a valid folder the model couldn't be written.
void KeptFields::initTestCase() {
  STUDIO_REQUIRE_PLATFORM();
  QVERIFY(_folder.isValid());
}

void KeptFields::aPastedTitleKeepsTheListsThePanelDoesNotShow() {
  const QString model = QDir(_folder.path()).filePath("kept.zmodel.json");
  QFile file(model);
  // The file must be written and closed before the harness opens it, or part of the text could
  // still be in the buffer.
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(kModel);
  file.close();
  StudioHarness harness(model);
  QVERIFY(harness.IsOpen());

  // The text ends in a line break, as cells copied from a spreadsheet do. The break must not
  // become part of the title.
  QApplication::clipboard()->setText("Rail spans\r\n");
  QTableView& table = harness.Window().Table();
  table.setFocus();
  // The whole row is selected, but the current cell is the one in the title column, so the pasted
  // text lands in the title.
  table.selectionModel()->setCurrentIndex(Cell(harness, "Part/Spans", ParameterTableModel::TitleColumn),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  QAction* paste = harness.Window().findChild<QAction*>("actionPasteRows");
  QVERIFY(paste);
  paste->trigger();

  QVERIFY(!harness.Controller().Session().IsCommandRunning());
  QCOMPARE(harness.Warnings().size(), 0);
  // Fields are compared as JSON text, so a string keeps its quotes.
  QCOMPARE(harness.ParameterField("Part/Spans", "title"), std::string("\"Rail spans\""));
  // The panel never shows this list, so it would be the first to go if the parameter were rebuilt
  // from the panel alone.
  QCOMPARE(harness.ParameterField("Part/Spans", "authorized"), std::string("[0.01,0.02,0.03]"));
  QCOMPARE(harness.ParameterField("Part/Spans", "multiple"), std::string("[0.01,0.02]"));
  // The fields are printed again from the stored values, with keys in alphabetical order and 0 as
  // 0.0. The text therefore differs from the model above although the values are the same.
  QCOMPARE(harness.ParameterField("Part/Spans", "tolerances"), std::string(R"({"max":2.0,"min":0.0,"percent":false})"));
}

QTEST_MAIN(KeptFields)
#include "tst_KeptFields.moc"
