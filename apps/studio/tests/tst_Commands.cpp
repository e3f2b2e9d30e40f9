// Publishing and reordering from the studio.
// The module's publish command through its dialog, the platform's reorder command by hand and by
// title, and the window following each change.
#include "ParameterTableModel.h"
#include "StudioTestSupport.h"

#include "Exchange/ParameterSummary.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeView>

using namespace studio;
using namespace studio::test;

// Checks the publish and reorder commands from the menu action to the last place that shows their
// effect. Each test builds its own StudioHarness, selects a parameter, fires an action and then
// compares the product, the table and the undo state; publishing is also followed into the tree
// and the status bar. The selection has to come before the action, since the commands act on the
// selected parameter. The reorder test takes its cases from the data slot of the same name.
class Commands : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void publishUnderTheNameTyped();
  void publishingTwiceShowsTheModulesMessage();
  void reorder_data();
  void reorder();

private:
  static QStringList TableIds(MainWindow& window);
  static void Trigger(StudioHarness& harness, const char* action);
};

void Commands::initTestCase() {
  // QtTest runs this slot before the tests, and a failure here skips them all.
  STUDIO_REQUIRE_PLATFORM();
}

void Commands::Trigger(StudioHarness& harness, const char* action) {
  QAction* found = harness.Window().findChild<QAction*>(action);
  // A failed check returns from this helper alone and marks the running test as failed. The
  // message is the action's name, which tells which lookup went wrong.
  QVERIFY2(found, action);
  QVERIFY2(found->isEnabled(), action);
  found->trigger();
}

QStringList Commands::TableIds(MainWindow& window) {
  QStringList ids;
  // The rows are read from the source model, so the ids come in the model's order whatever the
  // view filters.
  for (int row = 0; row < window.TableModel().rowCount(); ++row) {
    ids.append(window.TableModel().index(row, ParameterTableModel::IdColumn).data().toString());
  }
  return ids;
}

void Commands::publishUnderTheNameTyped() {
  StudioHarness harness;
  harness.SelectParameter("Bracket/Width");
  Trigger(harness, "actionPublish");
  QLineEdit* name = harness.PanelEditor("ParamEditor");
  QVERIFY(name);
  QCOMPARE(name->text(), QString("Width")); // proposed from the parameter's name
  // With the proposal selected, the first key typed replaces it; otherwise the name would be typed
  // into "Width".
  name->selectAll();
  QTest::keyClicks(name, "PlateWidth");
  QTest::keyClick(name, Qt::Key_Return);

  // No events are processed after Return, so the command has to be finished by the time the key
  // press comes back.
  QVERIFY(!harness.Controller().Session().IsCommandRunning());
  std::vector<zundrel::PublicationSummary> publications =
      zundrel::ListPublications(*harness.Controller().Session().GetProduct());
  QCOMPARE(publications.size(), std::size_t(1));
  QCOMPARE(publications.front().name, std::string("PlateWidth"));
  // The publication has its own name but still points at the parameter's path, which publishing
  // does not change.
  QCOMPARE(publications.front().targetPath, std::string("Bracket/Width"));

  // The table, the tree and the status bar follow.
  int row = harness.Window().TableModel().RowOf("Bracket/Width");
  QVERIFY(harness.Window()
              .TableModel()
              .index(row, ParameterTableModel::PublishedColumn)
              .data()
              .toString()
              .contains("PlateWidth"));
  QModelIndexList found =
      harness.Window().Tree().model()->match(harness.Window().Tree().model()->index(0, 0), Qt::DisplayRole,
                                             "PlateWidth", 1, Qt::MatchStartsWith | Qt::MatchRecursive);
  // The search stops at the first hit, so this proves that an entry exists in the tree, not that
  // it is the only one.
  QCOMPARE(found.size(), 1);
  QVERIFY(harness.Controller().GetStatus().contains("PlateWidth"));
  QVERIFY(harness.Controller().CanUndo());
}

void Commands::publishingTwiceShowsTheModulesMessage() {
  StudioHarness harness;
  harness.SelectParameter("Bracket/Width");
  Trigger(harness, "actionPublish");
  // Return accepts the proposed name as it stands, and this first publication must pass without a
  // message.
  QTest::keyClick(harness.PanelEditor("ParamEditor"), Qt::Key_Return);
  QVERIFY(harness.Presenter().GetShown().empty());

  Trigger(harness, "actionPublish");
  // The second attempt must end by itself: no command is left running and no dialog is left open,
  // only one recorded message.
  QVERIFY(!harness.Controller().Session().IsCommandRunning());
  QVERIFY(!harness.FrontDialog());
  QCOMPARE(harness.Presenter().GetShown().size(), std::size_t(1));
  const RecordingPresenter::Shown& shown = harness.Presenter().GetShown().front();
  // The flag and the icon are separate things. This entry has the warning icon but not the flag,
  // so StudioHarness::Warnings would not list it.
  QVERIFY(!shown.warning);
  QCOMPARE(shown.icon, MessageIcon::Warning);
  QVERIFY(!shown.title.isEmpty());
  // Title and text are checked for being present, so the module's wording can change without
  // breaking the test.
  QVERIFY(!shown.text.isEmpty());
}

void Commands::reorder_data() {
  QTest::addColumn<QString>("selected");
  QTest::addColumn<QString>("action");
  QTest::addColumn<QStringList>("order");
  QTest::addColumn<QString>("currentId");
  // This is the order in the file. A case that expects it back also expects its action to be
  // disabled, as the first and last rows do.
  const QStringList loaded{"Length", "Width", "Angle", "Material", "Holes", "Painted"};
  QTest::newRow("move up") << "Bracket/Width"
                           << "actionMoveUp" << QStringList{"Width", "Length", "Angle", "Material", "Holes", "Painted"}
                           << "Width";
  QTest::newRow("move down") << "Bracket/Holes"
                             << "actionMoveDown"
                             << QStringList{"Length", "Width", "Angle", "Material", "Painted", "Holes"} << "Holes";
  QTest::newRow("first cannot move up: the action is off") << "Bracket/Length"
                                                           << "actionMoveUp" << loaded << "Length";
  QTest::newRow("last cannot move down: the action is off") << "Bracket/Painted"
                                                            << "actionMoveDown" << loaded << "Painted";
  // The sort compares titles while the expected lists hold ids: the row with the id Angle is
  // titled "Bend angle". Width goes from row 1 to row 5 and must stay current.
  QTest::newRow("sort by title") << "Bracket/Width"
                                 << "actionSortByTitle"
                                 << QStringList{"Angle", "Holes", "Length", "Material", "Painted", "Width"} << "Width";
}

void Commands::reorder() {
  QFETCH(QString, selected);
  QFETCH(QString, action);
  QFETCH(QStringList, order);
  QFETCH(QString, currentId);
  StudioHarness harness;
  harness.SelectParameter(selected.toStdString());
  // Whether the action should be enabled is derived from the expected order, so a case whose
  // enabled action leaves the order alone cannot be written with these columns.
  bool changed = order != QStringList{"Length", "Width", "Angle", "Material", "Holes", "Painted"};
  // A move the reorder extension's answer rules out is not offered.
  QAction* found = harness.Window().findChild<QAction*>(action.toLatin1().constData());
  QVERIFY(found);
  QCOMPARE(found->isEnabled(), changed);
  if (changed) found->trigger();

  QStringList children;
  for (const std::string& id : harness.Controller().Session().GetProduct()->ChildParameterIds("Bracket")) {
    children.append(QString::fromStdString(id));
  }
  // The product is compared before the table, so a wrong order in the product is told apart from a
  // table that did not refresh.
  QCOMPARE(children, order);
  QCOMPARE(TableIds(harness.Window()), order);
  QModelIndex current = harness.Window().Table().currentIndex();
  // The current row has to follow the parameter and not its old position: after "move up" Width is
  // current in row 0, where Length was.
  QCOMPARE(harness.Window().TableModel().index(current.row(), 0).data().toString(), currentId);
  // A disabled action must leave no undo step and no unsaved mark, while a real move must leave
  // both.
  QCOMPARE(harness.Controller().CanUndo(), changed);
  QCOMPARE(harness.Window().isWindowModified(), changed);
}

// The class is defined in a .cpp file, so its generated meta-object code has to be included below
// for the slots to be found.
QTEST_MAIN(Commands)
#include "tst_Commands.moc"
