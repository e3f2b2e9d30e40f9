// The product tree of the main window: which rows unfold, and what it opens unfolded, in products
// small enough to show whole and in ones past what it unfolds at first.
#include "ParameterTableActions.h"
#include "ParameterTableModel.h"
#include "ProductTreeModel.h"
#include "StudioTestSupport.h"

#include "Platform/ProductTree.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTreeView>

using namespace studio;
using namespace studio::test;

namespace {

/// A root of `count` Real parameters, with (when `aggregation`) a Pattern among them holding Pitch
/// and an aggregation Inner that holds X; a sub-object Arm of two parameters; one publication.
QString WriteTreeModel(const QString& folder, int count, bool aggregation) {
  // The commas keep the JSON valid: each pass after the first starts with one, and the Pattern
  // brings its own behind it because a parameter always follows. With a count of 5, the Pattern
  // lands between P1 and P2 (5 / 2 is 2). A count of 0 would leave out the Pattern, and P0 too,
  // which the publication targets.
  QString parameters;
  for (int index = 0; index < count; ++index) {
    if (index > 0) parameters += ',';
    if (aggregation && index == count / 2) {
      parameters += QStringLiteral(R"({"id": "Pattern", "class": "PCCMemParameterAggregation", "type": "RealParameter",
        "parameters": [{"id": "Pitch", "type": "RealParameter", "value": 1},
          {"id": "Inner", "class": "PCCMemParameterAggregation", "type": "RealParameter",
           "parameters": [{"id": "X", "type": "RealParameter", "value": 2}]}]},)");
    }
    // One arg() call fills both places marked %1, so P3 has the value 3.
    parameters += QStringLiteral(R"({"id": "P%1", "type": "RealParameter", "value": %1})").arg(index);
  }
  QString file = QDir(folder).filePath("tree.zmodel.json");
  QFile out(file);
  // The path is returned even if the file cannot be opened. On success, the file is flushed and
  // closed when `out` goes out of scope, before the caller can read it.
  if (out.open(QIODevice::WriteOnly)) {
    out.write(QStringLiteral(R"({"format": "zundrel-model", "version": 1, "root": {"id": "R", "parameters": [%1],
      "children": [{"id": "Arm", "parameters": [{"id": "A", "type": "RealParameter", "value": 3},
                                                {"id": "B", "type": "RealParameter", "value": 4}]}],
      "publications": [{"name": "First", "target": "R/P0"}]}})")
                  .arg(parameters)
                  .toUtf8());
  }
  return file;
}

/// The rows a tree view shows, from the top down, as "depth: text" (what a person reads there).
QStringList RowsShown(const QTreeView& tree) {
  QStringList rows;
  // indexBelow steps to the next row the view lays out, so rows under a folded holder are left
  // out. The depth is the number of ancestors: X, under R, Pattern and Inner, would get 3.
  for (QModelIndex index = tree.model()->index(0, 0); index.isValid(); index = tree.indexBelow(index)) {
    int depth = 0;
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
      ++depth;
    rows << QStringLiteral("%1: %2").arg(depth).arg(index.data().toString());
  }
  return rows;
}

/// The rows of a model read afresh, every holder unfolded.
void AppendRows(const QAbstractItemModel& model, const QModelIndex& holder, int depth, QStringList& rows) {
  // Each row is written before the rows it holds, in the same "depth: text" form as RowsShown, so
  // the two lists can be compared directly. A row that holds nothing ends the recursion.
  for (int row = 0; row < model.rowCount(holder); ++row) {
    const QModelIndex index = model.index(row, 0, holder);
    rows << QStringLiteral("%1: %2").arg(depth).arg(index.data().toString());
    AppendRows(model, index, depth + 1, rows);
  }
}

/// Every parameter of the product, holder by holder.
std::vector<std::string> EveryParameter(const qor::Product& product) {
  // Walks the product with a stack rather than recursion. A parameter that holds others is listed
  // itself and also pushed as a holder; sub-objects are only pushed.
  std::vector<std::string> paths;
  std::vector<QORBaseUnknown*> holders{product.GetRoot()};
  while (!holders.empty()) {
    QORBaseUnknown* holder = holders.back();
    holders.pop_back();
    for (int position = 0; position < qor::tree::CountChildParameters(holder); ++position) {
      QORBaseUnknown* parameter = qor::tree::ChildParameterAt(holder, position);
      paths.push_back(product.PathOf(parameter));
      if (qor::tree::CountChildParameters(parameter) > 0) holders.push_back(parameter);
    }
    for (int position = 0; position < qor::tree::CountChildObjects(holder); ++position)
      holders.push_back(qor::tree::ChildObjectAt(holder, position));
  }
  // Sorting makes a position in the list independent of the order of the walk, so a seeded random
  // pick names the same path as long as the paths are the same.
  std::sort(paths.begin(), paths.end());
  return paths;
}

} // namespace

class ProductTree : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void rowsUnfoldWhereTheyHoldRows_data();
  void rowsUnfoldWhereTheyHoldRows();
  void theTreeIsTheProductAfterEveryCommand();
};

void ProductTree::initTestCase() {
  STUDIO_REQUIRE_PLATFORM();
}

// The two large rows differ only in the aggregation, which shows that size alone is enough to keep
// the Arm folded.
void ProductTree::rowsUnfoldWhereTheyHoldRows_data() {
  QTest::addColumn<int>("count");
  QTest::addColumn<bool>("aggregation");
  QTest::addColumn<bool>("shownWhole");
  QTest::newRow("a few parameters and an aggregation") << 5 << true << true;
  QTest::newRow("past what opens unfolded, an aggregation among them") << 2500 << true << false;
  QTest::newRow("past what opens unfolded, no aggregation") << 2500 << false << false;
}

void ProductTree::rowsUnfoldWhereTheyHoldRows() {
  QFETCH(int, count);
  QFETCH(bool, aggregation);
  QFETCH(bool, shownWhole);
  // Declared before the harness so that it is destroyed after it: the folder outlives the window
  // that has the model open.
  QTemporaryDir source;
  StudioHarness harness(WriteTreeModel(source.path(), count, aggregation));
  QVERIFY(harness.IsOpen());
  QTreeView& tree = harness.Window().Tree();
  // The cast is unchecked and holds only while the view has a ProductTreeModel set on it directly,
  // with no proxy in between.
  auto* model = static_cast<ProductTreeModel*>(tree.model());
  const QModelIndex root = model->IndexOfPath("R");
  QVERIFY(tree.isExpanded(root));
  // For the first data row this is 5 + 1 + 2 = 8. The count comes from the model, so it is the
  // same whether rows are folded or not.
  QCOMPARE(model->rowCount(root), count + (aggregation ? 1 : 0) + 2); // the Arm and the publications

  for (const char* leaf : {"R/P0", "R/P1", "R/Arm/A"}) {
    const QModelIndex index = model->IndexOfPath(leaf);
    // Checked first because an invalid index stands for the top of the model, and hasChildren
    // would then answer for that instead of the leaf.
    QVERIFY2(index.isValid(), leaf);
    QVERIFY2(!model->hasChildren(index), leaf);
  }
  const QModelIndex arm = model->IndexOfPath("R/Arm");
  QVERIFY(model->hasChildren(arm));
  QCOMPARE(tree.isExpanded(arm), shownWhole);
  const QModelIndex publications = model->PublicationsIndex();
  QVERIFY2(model->hasChildren(publications), "the folder follows the parameters among the root's rows");
  QCOMPARE(model->rowCount(publications), 1);

  if (!aggregation) return;
  const QModelIndex pattern = model->IndexOfPath("R/Pattern");
  const QModelIndex inner = model->IndexOfPath("R/Pattern/Inner");
  QVERIFY(model->hasChildren(pattern));
  QCOMPARE(model->rowCount(pattern), 2);
  QVERIFY2(model->hasChildren(inner), "an aggregation within an aggregation");
  QVERIFY(!model->hasChildren(model->IndexOfPath("R/Pattern/Pitch")));
  QVERIFY(!model->hasChildren(model->IndexOfPath("R/Pattern/Inner/X")));
  // Must come before the calls to expand below, which would hide how the tree opened.
  QCOMPARE(tree.isExpanded(pattern), shownWhole);
  // Folded or not, the user unfolds it down to its last row.
  tree.expand(pattern);
  tree.expand(inner);
  const QModelIndex x = model->IndexOfPath("R/Pattern/Inner/X");
  // In the large product the Pattern lies some 1250 rows down. A row under a folded parent has no
  // valid rectangle, so the check that follows proves X is really laid out.
  tree.scrollTo(x);
  QVERIFY(tree.visualRect(x).isValid());
}

void ProductTree::theTreeIsTheProductAfterEveryCommand() {
  // Sorts, moves, publications, edits, undos and redos in a random order (the same each run), the
  // tree unfolded everywhere: after each, the tree shows what a model reading the product afresh
  // shows, and every holder stays unfolded (a row that moves takes its unfolding with it).
  StudioHarness harness(QString::fromUtf8(ZUNDREL_SOURCE_DIR "/samples/bracket.zmodel.json"));
  QVERIFY(harness.IsOpen());
  MainWindow& window = harness.Window();
  QTreeView& tree = window.Tree();
  // Done once, before any command. Nothing in the loop unfolds a row again, so a holder that lost
  // its unfolding shows up as missing rows.
  tree.expandAll();
  // The reference is kept for the whole run, so the test relies on undo and redo changing this
  // same product object, not putting another in its place.
  const qor::Product& product = *harness.Controller().Session().GetProduct();
  const std::vector<std::string> parameters = EveryParameter(product);
  QRandomGenerator random(20261225);
  QStringList done;
  // Returns false when the action is absent or disabled. The step then leaves `command` empty and
  // is neither counted nor compared.
  auto trigger = [&](const char* name) {
    QAction* action = window.findChild<QAction*>(name);
    if (!action || !action->isEnabled()) return false;
    action->trigger();
    return true;
  };
  for (int step = 0; step < 80; ++step) {
    // Each step draws twice, first the path and then the command, and undo and redo steps draw a
    // path too. An extra draw anywhere shifts every later step.
    const std::string path = parameters[random.bounded(static_cast<int>(parameters.size()))];
    harness.SelectParameter(path);
    QString command;
    switch (random.bounded(7)) {
    case 0:
      if (trigger("actionSortByTitle")) command = "sort by title at " + QString::fromStdString(path);
      break;
    case 1:
      if (trigger("actionMoveUp")) command = "move up " + QString::fromStdString(path);
      break;
    case 2:
      if (trigger("actionMoveDown")) command = "move down " + QString::fromStdString(path);
      break;
    case 3: {
      if (!trigger("actionPublish")) break;
      QLineEdit* name = harness.PanelEditor("ParamEditor");
      if (name) {
        // The step number keeps the names distinct within a run, for example Published12.
        name->setText(QStringLiteral("Published%1").arg(step));
        QTest::keyClick(name, Qt::Key_Return);
      }
      // A parameter the module will not publish (again) leaves its panel: it is cancelled.
      if (QDialog* panel = harness.FrontDialog()) QTest::keyClick(panel, Qt::Key_Escape);
      QVERIFY(!harness.Controller().Session().IsCommandRunning());
      command = "publish " + QString::fromStdString(path);
      break;
    }
    case 4:
      if (trigger("actionUndo")) command = "undo";
      break;
    case 5:
      if (trigger("actionRedo")) command = "redo";
      break;
    case 6: {
      const int row = window.TableModel().RowOf(path);
      const zundrel::ParameterSummary summary = window.TableModel().SummaryAt(row);
      // Parameters that do not pass all three conditions are skipped, and the step counts as not
      // done.
      if (!summary.numeric || summary.valueMode != 1 || summary.authorizedCount >= 0) break;
      // Steps 0 to 79 give the values 1 to 80, so no two edits in a run enter the same number.
      window.TableActions().CommitCell(row, ParameterTableModel::ValueColumn, QString::number(step + 1));
      command = QStringLiteral("edit %1 to %2").arg(QString::fromStdString(path)).arg(step + 1);
      break;
    }
    }
    // Checked even when the step did nothing, so a command left open is caught at the step that
    // left it.
    QVERIFY2(!harness.Controller().Session().IsCommandRunning(), qPrintable(command));
    if (command.isEmpty()) continue;
    done << command;
    // Lets queued events reach the window before its rows are read.
    QCoreApplication::processEvents();
    // Built anew each time, so it carries nothing over from earlier steps and can serve as the
    // reference.
    ProductTreeModel afresh;
    afresh.SetProduct(&product);
    QStringList expected;
    AppendRows(afresh, QModelIndex(), 0, expected);
    const QStringList shown = RowsShown(tree);
    if (shown != expected) {
      // Prints every command so far, since a mismatch may depend on the steps before the last one.
      qWarning().noquote() << "after:" << done.join(QStringLiteral(", ")) << "\nshown:\n  "
                           << shown.join(QStringLiteral("\n  ")) << "\nthe product:\n  "
                           << expected.join(QStringLiteral("\n  "));
      QFAIL("the tree does not show the product");
    }
  }
  // At least 41 of the 80 steps must have run something; otherwise the test could pass with hardly
  // a comparison made.
  QVERIFY2(done.size() > 40, qPrintable(done.join(QStringLiteral(", "))));
}

QTEST_MAIN(ProductTree)
#include "tst_ProductTree.moc"
