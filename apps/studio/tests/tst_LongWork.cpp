// Long work in the studio: opening and saving a large product run off the window's thread, with a
// progress dialog and Cancel, and a cancelled open or save leaves everything as it was.
#include "FileWork.h"
#include "ParameterTableModel.h"
#include "StudioTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <semaphore>

using namespace studio;
using namespace studio::test;

namespace {

/// A product large enough that reading or writing it takes many ticks of the window's clock.
constexpr int kLargeCount = 30'000;

// Builds the JSON as text, with parameters P0 to P29999 under the root Bracket, and returns the
// path of the file. When the file can't be opened nothing is written and the path is returned all
// the same, so the failure shows where the caller opens it.
QString WriteLargeModel(const QString& folder) {
  QString text = QStringLiteral(
      R"({"format": "zundrel-model", "version": 1, "settings": {"parameterReorder": true}, "root": {"id": "Bracket",
    "title": "Bracket", "parameters": [)");
  for (int index = 0; index < kLargeCount; ++index) {
    // The comma goes before each entry but the first, since JSON allows none after the last.
    if (index > 0) text += ',';
    text += QStringLiteral(R"({"id": "P%1", "type": "LengthParameter", "title": "Parameter %1", "value": 0.5,
      "displayUnit": "mm", "min": {"value": 0, "mode": 1}, "tolerances": {"min": -0.1, "max": 0.1, "percent": false}})")
                .arg(index);
  }
  text += QStringLiteral("]}}");
  QString file = QDir(folder).filePath("large.zmodel.json");
  QFile out(file);
  if (out.open(QIODevice::WriteOnly)) out.write(text.toUtf8());
  return file;
}

/// Counts the ticks of a fast clock of the window's thread while it lives, and runs `onTick` at
/// each: a window whose thread is busy elsewhere has none.
class Ticks {
public:
  // The connection captures `this`. The timer is a member, so it goes with the object and no tick
  // arrives after that.
  explicit Ticks(std::function<void()> onTick = {}) : _onTick(std::move(onTick)) {
    QObject::connect(&_clock, &QTimer::timeout, [this] {
      ++_count;
      if (_onTick) _onTick();
    });
    // Timeouts are delivered only while this thread's event loop runs. At 2 ms, work of 100 ms
    // leaves room for up to about 50 ticks, and none if the thread is blocked.
    _clock.start(2);
  }
  int Count() const { return _count; }

private:
  QTimer _clock;
  int _count = 0;
  std::function<void()> _onTick;
};

// Found by its object name; null while no such dialog exists.
QProgressDialog* Progress(MainWindow& window) {
  return window.findChild<QProgressDialog*>("FileProgress");
}

/// Clicks the Cancel button of the window's progress dialog, when there is one (true when it did).
bool ClickCancel(MainWindow& window) {
  QProgressDialog* progress = Progress(window);
  auto* button = progress ? progress->findChild<QAbstractButton*>() : nullptr;
  if (button) button->click();
  return button != nullptr;
}

/// While it lives, a file work waits at its start until Release(): what the test does while the
/// work runs then happens before the work can end, however the threads are scheduled. A work never
/// released goes on after a minute, and the test fails on what it then finds rather than hanging.
class HeldWork {
public:
  HeldWork() {
    FileWork::SetHold([this] { (void)_released.try_acquire_for(std::chrono::minutes(1)); });
  }
  ~HeldWork() {
    FileWork::SetHold({});
    Release();
  }
  HeldWork(const HeldWork&) = delete;
  HeldWork& operator=(const HeldWork&) = delete;
  void Release() {
    if (!_done.exchange(true)) _released.release();
  }

private:
  std::binary_semaphore _released{0};
  std::atomic<bool> _done{false};
};

} // namespace

// The tests share one device: a Ticks object lives across a blocking call to OpenFile or SaveFile,
// and its callback looks at the window or presses Cancel in the middle of the work. The counts and
// flags it gathers are checked once the call has returned.
class LongWork : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void openingALargeProductKeepsTheWindowAnswering();
  void aCancelledOpenLeavesTheProductAsItWas();
  void savingALargeProductKeepsTheWindowAnswering_data();
  void savingALargeProductKeepsTheWindowAnswering();
};

void LongWork::initTestCase() {
  STUDIO_REQUIRE_PLATFORM();
}

void LongWork::openingALargeProductKeepsTheWindowAnswering() {
  StudioHarness harness;
  const QString large = WriteLargeModel(harness.Folder());
  bool sawProgress = false;
  bool sawCancel = false;
  bool actionsOff = false;
  HeldWork held;
  Ticks ticks([&] {
    QProgressDialog* progress = Progress(harness.Window());
    if (!progress) return;
    sawProgress = true;
    sawCancel = progress->findChild<QAbstractButton*>() != nullptr;
    actionsOff = !harness.Window().findChild<QAction*>("actionSave")->isEnabled();
    held.Release();
  });
  QVERIFY(harness.Window().OpenFile(large));

  QVERIFY2(ticks.Count() > 0, "the window's thread was busy reading the file");
  QVERIFY(sawProgress);
  QVERIFY(sawCancel);
  QVERIFY2(actionsOff, "nothing else runs on the product while a file is read");
  QCOMPARE(harness.Window().TableModel().rowCount(), kLargeCount);
  QCOMPARE(harness.Controller().Session().GetFile(), large.toStdString());
  QVERIFY(harness.Window().findChild<QAction*>("actionSave")->isEnabled());
}

void LongWork::aCancelledOpenLeavesTheProductAsItWas() {
  StudioHarness harness;
  harness.SelectParameter("Bracket/Width");
  harness.Window().findChild<QAction*>("actionMoveUp")->trigger();
  QVERIFY(harness.Window().isWindowModified());
  harness.Presenter().SetSaveAnswer(SaveAnswer::Discard);
  const qor::Product* before = harness.Controller().Session().GetProduct();
  const std::string modelBefore = harness.Controller().Session().ModelText();
  const QString large = WriteLargeModel(harness.Folder());

  HeldWork held;
  Ticks cancel([&] {
    if (ClickCancel(harness.Window())) held.Release();
  });
  QVERIFY(!harness.Window().OpenFile(large));

  QCOMPARE(harness.Controller().Session().GetProduct(), before);
  QCOMPARE(harness.Controller().Session().ModelText(), modelBefore);
  QCOMPARE(harness.Controller().Session().GetFile(), harness.ModelFile().toStdString());
  QVERIFY(harness.Window().isWindowModified());
  QVERIFY(harness.Controller().CanUndo());
  QCOMPARE(harness.Presenter().GetShown().size(), std::size_t(0)); // a cancel is no error
  QVERIFY(harness.Window().statusBar()->currentMessage().contains("cancelled"));
  QVERIFY(harness.Window().findChild<QAction*>("actionOpen")->isEnabled());
}

void LongWork::savingALargeProductKeepsTheWindowAnswering_data() {
  QTest::addColumn<bool>("cancel");
  QTest::newRow("saved whole") << false;
  QTest::newRow("cancelled: the file stays") << true;
}

void LongWork::savingALargeProductKeepsTheWindowAnswering() {
  QFETCH(bool, cancel);
  QTemporaryDir source;
  StudioHarness harness(WriteLargeModel(source.path()));
  QVERIFY(harness.IsOpen());
  harness.SelectParameter("Bracket/P1");
  harness.Window().findChild<QAction*>("actionMoveUp")->trigger();
  QVERIFY(harness.Window().isWindowModified());
  QFile file(harness.ModelFile());
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray onDisk = file.readAll();
  file.close();

  HeldWork held;
  Ticks ticks([&] {
    if (!Progress(harness.Window())) return;
    if (!cancel || ClickCancel(harness.Window())) held.Release();
  });
  QCOMPARE(harness.Window().SaveFile(), !cancel);

  QVERIFY2(ticks.Count() > 0, "the window's thread was busy writing the file");
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  QCOMPARE(written == onDisk, cancel);
  QCOMPARE(harness.Window().isWindowModified(), cancel);
  if (!cancel) QCOMPARE(written.toStdString(), harness.Controller().Session().ModelText());
  QCOMPARE(QDir(harness.Folder()).entryList(QDir::Files).size(), qsizetype(1)); // no temporary left
}

QTEST_MAIN(LongWork)
#include "tst_LongWork.moc"
