// Pictures of the studio for the project's documentation: the main window on the sample product,
// the edit panel of a length with limits, and the table filtered with a value being typed into its
// cell, grabbed from the screen. scripts/screenshots runs it on a
// real X server with ZUNDREL_SCREENSHOTS_DIR set, and the pictures go there; without it they are
// taken and checked, and written nowhere.
#include "StudioTestSupport.h"

#include "FilterBar.h"
#include "ParameterFilterModel.h"
#include "ParameterTableModel.h"
#include "Platform/AtomicSave.h"

#include <QAction>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTableView>
#include <QTest>

using namespace studio;
using namespace studio::test;

class Screenshots : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void mainWindowAndLengthPanel();
  void filteredTableWithACellBeingEdited();

private:
  static void Save(QWidget& widget, const QString& name);
};

void Screenshots::initTestCase() {
  STUDIO_REQUIRE_PLATFORM();
}

void Screenshots::Save(QWidget& widget, const QString& name) {
  QVERIFY(QTest::qWaitForWindowExposed(&widget));
  QPixmap picture = widget.screen()->grabWindow(widget.winId());
  QVERIFY(!picture.isNull());
  QCOMPARE(picture.size() / picture.devicePixelRatio(), widget.size());
  const QString folder = qEnvironmentVariable("ZUNDREL_SCREENSHOTS_DIR");
  if (folder.isEmpty()) return;
  // Written as every file of the programs is: the picture is made whole, then saved atomically.
  QByteArray png;
  QBuffer buffer(&png);
  QVERIFY(buffer.open(QIODevice::WriteOnly));
  QVERIFY(picture.save(&buffer, "PNG"));
  std::string error;
  QVERIFY2(qor::SaveFileAtomically(QDir(folder).filePath(name).toStdString(), png.toStdString(), error), error.c_str());
}

void Screenshots::mainWindowAndLengthPanel() {
  StudioHarness harness(QStringLiteral(ZUNDREL_SOURCE_DIR "/samples/bracket.zmodel.json"));
  QVERIFY(harness.IsOpen());
  MainWindow& window = harness.Window();
  window.resize(1180, 620);
  harness.SelectParameter("Bracket/Length");
  QTest::qWait(50);
  Save(window, "studio-main.png");

  window.findChild<QAction*>("actionEdit")->trigger();
  QDialog* panel = harness.FrontDialog();
  QVERIFY(panel);
  panel->adjustSize();
  QTest::qWait(50);
  Save(*panel, "studio-edit-length.png");
}

void Screenshots::filteredTableWithACellBeingEdited() {
  StudioHarness harness(QStringLiteral(ZUNDREL_SOURCE_DIR "/samples/bracket.zmodel.json"));
  QVERIFY(harness.IsOpen());
  MainWindow& window = harness.Window();
  window.resize(1180, 620);
  harness.SelectParameter("Bracket/Length");
  window.Filter().Focus();
  QTest::keyClicks(&window.Filter().Editor(), "th");
  ParameterFilterModel& rows = window.TableRows();
  QVERIFY(rows.IsFiltering());
  const int row = rows.RowOf("Bracket/Length");
  QVERIFY(row >= 0);

  QTableView& table = window.Table();
  table.setFocus();
  const QModelIndex value = rows.index(row, ParameterTableModel::ValueColumn);
  table.selectionModel()->setCurrentIndex(value, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  table.edit(value);
  auto* editor = table.findChild<QLineEdit*>("InPlaceEditor");
  QVERIFY(editor);
  editor->selectAll();
  QTest::keyClicks(editor, "125 mm");
  QTest::qWait(50);
  Save(window, "studio-table.png");
  // The picture shows an edit not yet committed: it is left, and the product stays as it was.
  QTest::keyClick(editor, Qt::Key_Escape);
  QVERIFY(!harness.Controller().CanUndo());
}

QTEST_MAIN(Screenshots)
#include "tst_Screenshots.moc"
