// Files in the studio.
// Saving atomically, the unsaved-changes mark and question, and a refused file reported with the
// loader's message while the open product stays.
#include "StudioTestSupport.h"

#include "Platform/ProductModel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace studio;
using namespace studio::test;

// Drives the studio window through saving, opening and closing while the product has an unsaved
// change, then checks the window, the session and the files on disk. Each test builds its own
// StudioHarness and starts with MakeChange. The harness's presenter plays the user: it needs its
// answer before the step that asks, and it records messages and counts questions for the checks
// that follow. Slots ending in _data supply the rows for the test of the same name.
class Files : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void saveClearsTheMarkAndWritesTheModel();
  void refusedFileIsReportedAndChangesNothing();
  void questionBeforeLosingChanges_data();
  void questionBeforeLosingChanges();
  void closingAsksAboutUnsavedChanges_data();
  void closingAsksAboutUnsavedChanges();

private:
  static void MakeChange(StudioHarness& harness);
};

void Files::initTestCase() {
  STUDIO_REQUIRE_PLATFORM();
}

// Moving Width up turns the order Length, Width into Width, Length, so the first id tells a
// changed model from the original. windowTitle() returns the raw title, where Qt's modified marker
// is still the placeholder [*].
void Files::MakeChange(StudioHarness& harness) {
  harness.SelectParameter("Bracket/Width");
  harness.Window().findChild<QAction*>("actionMoveUp")->trigger();
  QVERIFY(harness.Window().isWindowModified());
  QVERIFY(harness.Window().windowTitle().contains("[*]"));
}

void Files::saveClearsTheMarkAndWritesTheModel() {
  StudioHarness harness;
  MakeChange(harness);
  harness.Window().findChild<QAction*>("actionSave")->trigger();
  QVERIFY(!harness.Window().isWindowModified());
  QVERIFY(harness.Presenter().GetShown().empty());

  std::string error;
  auto saved = qor::Product::Load(harness.ModelFile().toStdString(), error);
  QVERIFY2(saved, error.c_str());
  QCOMPARE(saved->ChildParameterIds("Bracket").front(), std::string("Width"));
  // Nothing is left beside the file by the atomic save.
  QCOMPARE(QDir(harness.Folder()).entryList(QDir::Files), QStringList{"bracket.zmodel.json"});

  // The copy comes after the folder listing, which expects bracket.zmodel.json alone.
  QString copy = QDir(harness.Folder()).filePath("copy.zmodel.json");
  QVERIFY(harness.Window().SaveFileAs(copy));
  QVERIFY(harness.Window().windowTitle().startsWith("copy.zmodel.json"));
}

void Files::refusedFileIsReportedAndChangesNothing() {
  StudioHarness harness;
  MakeChange(harness);
  // Discard lets OpenFile get past the question, so its false comes from the refused file and not
  // from a cancel.
  harness.Presenter().SetSaveAnswer(SaveAnswer::Discard);
  // Taken after the move, so the comparison also shows that the unsaved change survives.
  std::string before = harness.Controller().Session().ModelText();
  QVERIFY(!harness.Window().OpenFile(DataFile("broken.zmodel.json")));

  QCOMPARE(harness.Presenter().GetShown().size(), std::size_t(1));
  const RecordingPresenter::Shown& shown = harness.Presenter().GetShown().front();
  QCOMPARE(shown.icon, MessageIcon::Error);
  QVERIFY2(shown.text.contains("broken.zmodel.json"), qPrintable(shown.text));
  QCOMPARE(harness.Controller().Session().ModelText(), before);
  QVERIFY(harness.Window().windowTitle().startsWith("bracket.zmodel.json"));
}

void Files::questionBeforeLosingChanges_data() {
  QTest::addColumn<SaveAnswer>("answer");
  QTest::addColumn<bool>("opened");
  QTest::addColumn<bool>("savedFirst");
  QTest::newRow("cancel keeps the product") << SaveAnswer::Cancel << false << false;
  QTest::newRow("discard opens the other") << SaveAnswer::Discard << true << false;
  QTest::newRow("save, then open") << SaveAnswer::Save << true << true;
}

void Files::questionBeforeLosingChanges() {
  QFETCH(SaveAnswer, answer);
  QFETCH(bool, opened);
  QFETCH(bool, savedFirst);
  StudioHarness harness;
  MakeChange(harness);
  harness.Presenter().SetSaveAnswer(answer);
  // This file has the same content as the original, so the session's path, not its model, tells
  // which one is open.
  QString other = QDir(harness.Folder()).filePath("other.zmodel.json");
  QVERIFY(QFile::copy(DataFile("bracket.zmodel.json"), other));

  QCOMPARE(harness.Window().OpenFile(other), opened);
  QCOMPARE(harness.Presenter().QuestionCount(), 1);
  QCOMPARE(harness.Controller().Session().GetFile() == other.toStdString(), opened);
  std::string error;
  auto onDisk = qor::Product::Load(harness.ModelFile().toStdString(), error);
  // With Save the move reached the original file first, so Width leads; after Cancel or Discard
  // the file still starts with Length.
  QCOMPARE(onDisk->ChildParameterIds("Bracket").front(), std::string(savedFirst ? "Width" : "Length"));
}

void Files::closingAsksAboutUnsavedChanges_data() {
  QTest::addColumn<SaveAnswer>("answer");
  QTest::addColumn<bool>("closed");
  QTest::newRow("cancel") << SaveAnswer::Cancel << false;
  QTest::newRow("discard") << SaveAnswer::Discard << true;
}

void Files::closingAsksAboutUnsavedChanges() {
  QFETCH(SaveAnswer, answer);
  QFETCH(bool, closed);
  StudioHarness harness;
  MakeChange(harness);
  harness.Presenter().SetSaveAnswer(answer);
  // close() returns false when the window refuses the close event, as it must after Cancel.
  QCOMPARE(harness.Window().close(), closed);
  QCOMPARE(harness.Presenter().QuestionCount(), 1);
}

QTEST_MAIN(Files)
#include "tst_Files.moc"
