// The product tree of the main window: which rows unfold, and what it opens unfolded, in products
// small enough to show whole and in ones past what it unfolds at first.
#include "ProductTreeModel.h"
#include "StudioTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTreeView>

using namespace studio;
using namespace studio::test;

namespace {

/// A root of `count` Real parameters, with (when `aggregation`) a Pattern among them holding Pitch
/// and an aggregation Inner that holds X; a sub-object Arm of two parameters; one publication.
QString WriteTreeModel(const QString& folder, int count, bool aggregation) {
  QString parameters;
  for (int index = 0; index < count; ++index) {
    if (index > 0) parameters += ',';
    if (aggregation && index == count / 2) {
      parameters += QStringLiteral(R"({"id": "Pattern", "class": "PCCMemParameterAggregation", "type": "RealParameter",
        "parameters": [{"id": "Pitch", "type": "RealParameter", "value": 1},
          {"id": "Inner", "class": "PCCMemParameterAggregation", "type": "RealParameter",
           "parameters": [{"id": "X", "type": "RealParameter", "value": 2}]}]},)");
    }
    parameters += QStringLiteral(R"({"id": "P%1", "type": "RealParameter", "value": %1})").arg(index);
  }
  QString file = QDir(folder).filePath("tree.zmodel.json");
  QFile out(file);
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

} // namespace

class ProductTree : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void rowsUnfoldWhereTheyHoldRows_data();
  void rowsUnfoldWhereTheyHoldRows();
};

void ProductTree::initTestCase() {
  STUDIO_REQUIRE_PLATFORM();
}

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
  QTemporaryDir source;
  StudioHarness harness(WriteTreeModel(source.path(), count, aggregation));
  QVERIFY(harness.IsOpen());
  QTreeView& tree = harness.Window().Tree();
  auto* model = static_cast<ProductTreeModel*>(tree.model());
  const QModelIndex root = model->IndexOfPath("R");
  QVERIFY(tree.isExpanded(root));
  QCOMPARE(model->rowCount(root), count + (aggregation ? 1 : 0) + 2); // the Arm and the publications

  for (const char* leaf : {"R/P0", "R/P1", "R/Arm/A"}) {
    const QModelIndex index = model->IndexOfPath(leaf);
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
  QCOMPARE(tree.isExpanded(pattern), shownWhole);
  // Folded or not, the user unfolds it down to its last row.
  tree.expand(pattern);
  tree.expand(inner);
  const QModelIndex x = model->IndexOfPath("R/Pattern/Inner/X");
  tree.scrollTo(x);
  QVERIFY(tree.visualRect(x).isValid());
}

QTEST_MAIN(ProductTree)
#include "tst_ProductTree.moc"
