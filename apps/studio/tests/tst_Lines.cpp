// The studio on branches and versions: a branch's window named by its title and hearing its own
// line's commits, a version's window that refuses every command saying how to branch it, Compare
// With... showing two products side by side with the differing cells marked, and the merge dialog
// deciding a conflict for either side. The branch cases run on SQLite and on PostgreSQL.
#include "CompareDialog.h"
#include "LineActions.h"
#include "MergeDialog.h"
#include "PostgresCluster.h"
#include "RepositoryActions.h"
#include "RepositoryWatch.h"
#include "StudioTestSupport.h"

#include "Parameters/QORIPLMParameter.h"
#include "Platform/Facts.h"
#include "Platform/ProductChanges.h"
#include "Platform/ProductModel.h"
#include "Platform/Repository.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <memory>
#include <optional>

using namespace studio;
using namespace studio::test;

namespace {

// The cluster is built on the first call, which initTestCase makes, and is then shared by the
// cases until the program ends; each PostgreSQL case asks it for a database of its own.
zundrel::testing::PostgresCluster& Cluster() {
  static zundrel::testing::PostgresCluster cluster;
  return cluster;
}

// Null when the URL does not parse or the repository does not open. Both failures leave their
// reason in `error`, which is logged here, so callers need to test nothing but the pointer.
std::shared_ptr<qor::Repository> Connect(const std::string& url) {
  std::string error;
  std::optional<qor::RepositoryAddress> address = qor::ParseRepositoryUrl(url, ".", error);
  std::shared_ptr<qor::Repository> repository =
      address ? qor::Repository::Open(*address, qor::Repository::OpenMode::Create, error) : nullptr;
  if (!repository) qWarning("%s", error.c_str());
  return repository;
}

// An empty `name` addresses the main line; otherwise it is the name of a branch or a version. The
// callers here leave `revision` at 0.
qor::ProductAddress At(const qor::Repository& repository, const std::string& name = "", std::int64_t revision = 0) {
  return {repository.Address(), "Bracket", name, revision};
}

/// Commits a new value of the parameter at `path` on `point` of the repository, as another session.
void CommitElsewhere(qor::Repository& repository, const std::string& point, const std::string& path, double value) {
  std::string error;
  // Load fills `hold` along with the product, and the commit below goes through it, so it has to
  // live until then.
  std::unique_ptr<qor::RepositoryProduct> hold;
  std::unique_ptr<qor::Product> product = repository.Load(At(repository, point), hold, error);
  QVERIFY2(product, error.c_str());
  // The loaded product is made the current one for the length of the change and the commit.
  qor::Product::SetCurrent(product.get());
  // The recording has to start before the value is set: Finish() returns what changed since then,
  // and that change is what gets committed.
  qor::ChangeRecording recording(*product);
  QORIPLMParameter_var(product->Find(path))->SetRealValue(value);
  const qor::ProductChange change = recording.Finish();
  const qor::CommitOutcome outcome = hold->Commit(*product, change, {"", "QORPLMParmEditCmd", {}, {}});
  // Cleared before the check below, which can return early, so that the current product never
  // points at one that is destroyed on leaving this function.
  qor::Product::SetCurrent(nullptr);
  QVERIFY2(outcome.Committed(), outcome.message.c_str());
}

} // namespace

// Each case builds its own harness and its own repository, so that revision numbers start again at
// 1 and can be checked exactly. The cases share nothing but the PostgreSQL cluster.
class Lines : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void aBranchsWindowIsNamedByItAndHearsItsOwnCommits_data();
  void aBranchsWindowIsNamedByItAndHearsItsOwnCommits();
  void aVersionsWindowIsReadOnlyAndSaysHowToBranchIt();
  void compareWithShowsBothSideBySideWithTheDifferencesMarked();
  void theMergeDialogDecidesAConflictForEitherSide_data();
  void theMergeDialogDecidesAConflictForEitherSide();

private:
  /// A repository holding the harness's model as revision 1, as SQLite file or PostgreSQL database.
  static std::shared_ptr<qor::Repository> NewRepository(StudioHarness& harness, bool postgres, std::string& url);
};

// When this fails, Qt Test runs none of the cases, so a cluster that does not start stops the
// SQLite cases too.
void Lines::initTestCase() {
  STUDIO_REQUIRE_PLATFORM();
  QVERIFY2(Cluster().Running(), Cluster().Error().c_str());
}

// `url` is an output: the tests append "#Bracket", with "@name" for a branch or version, to open
// the same repository in the window. The returned connection stays with the test, which commits
// through it as another session and reads the head revision behind the window's back.
std::shared_ptr<qor::Repository> Lines::NewRepository(StudioHarness& harness, bool postgres, std::string& url) {
  url = postgres ? Cluster().NewDatabase() : "sqlite:" + (harness.Folder() + "/team.db").toStdString();
  std::shared_ptr<qor::Repository> repository = url.empty() ? nullptr : Connect(url);
  std::string error;
  // Import is not reached without a repository. In that case Connect has already logged the reason
  // and `error` is still empty here.
  if (!repository || !repository->Import(*harness.Controller().Session().GetProduct(), "", error)) {
    qWarning("%s", error.c_str());
    return nullptr;
  }
  return repository;
}

void Lines::aBranchsWindowIsNamedByItAndHearsItsOwnCommits_data() {
  QTest::addColumn<bool>("postgres");
  QTest::newRow("SQLite") << false;
  QTest::newRow("PostgreSQL") << true;
}

void Lines::aBranchsWindowIsNamedByItAndHearsItsOwnCommits() {
  QFETCH(bool, postgres);
  StudioHarness harness;
  std::string url;
  std::shared_ptr<qor::Repository> repository = NewRepository(harness, postgres, url);
  QVERIFY(repository);
  QVERIFY(repository->MakeBranch(At(*repository), "trial", "").Committed());
  QVERIFY(harness.Window().Repository().Open(QString::fromStdString(url + "#Bracket@trial")));
  // The title shows the address with its password masked, so the expected text is masked the same
  // way.
  const QString shown = QString::fromStdString(qor::MaskPassword(url) + "#Bracket@trial");
  QVERIFY2(harness.Window().windowTitle().startsWith(shown + " at revision 1"),
           qPrintable(harness.Window().windowTitle()));

  // The main line's commits are not the branch's; the branch's own come in.
  CommitElsewhere(*repository, "", "Bracket/Length", 0.2);
  // The branch's commit comes second on purpose. Once its Width has reached the window, the main
  // line's earlier commit is already in the repository, so an unchanged Length below means that it
  // was passed over and not merely late.
  CommitElsewhere(*repository, "trial", "Bracket/Width", 0.05);
  // The window learns of outside commits by polling, so the check retries for up to five poll
  // intervals.
  QTRY_COMPARE_WITH_TIMEOUT(harness.ParameterValue("Bracket/Width"), 0.05, 5 * RepositoryWatch::kPollMilliseconds);
  // Still the imported 0.12, although the main line now holds 0.2.
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.12);
  QVERIFY2(harness.Window().windowTitle().startsWith(shown + " at revision 3"),
           qPrintable(harness.Window().windowTitle()));
}

// The version v1 names revision 1 and adds no revision, which is why the head is still 1 at the
// end of the case.
void Lines::aVersionsWindowIsReadOnlyAndSaysHowToBranchIt() {
  StudioHarness harness;
  std::string url;
  std::shared_ptr<qor::Repository> repository = NewRepository(harness, false, url);
  QVERIFY(repository);
  QVERIFY(repository->MakeVersion(At(*repository), "v1", "", "").Committed());
  QVERIFY(harness.Window().Repository().Open(QString::fromStdString(url + "#Bracket@v1")));
  QVERIFY2(harness.Window().windowTitle().contains("#Bracket@v1, version v1 (revision 1), read-only"),
           qPrintable(harness.Window().windowTitle()));
  // A merge would have to commit to the version, so it is not offered.
  QVERIFY(!harness.Window().Lines().MergeAction()->isEnabled());

  // The edit is refused before its panel opens, saying how to branch the version.
  harness.SelectParameter("Bracket/Length");
  // Cleared so that the count below covers this refusal alone.
  harness.Presenter().Clear();
  harness.Window().findChild<QAction*>("actionEdit")->trigger();
  QVERIFY(!harness.Controller().Session().IsCommandRunning());
  QCOMPARE(harness.Presenter().GetShown().size(), std::size_t(1));
  const QString refusal = harness.Presenter().GetShown().front().text;
  // The address stands between the two fragments, so the repository's URL is not compared here.
  QVERIFY2(refusal.contains("which never changes; to edit it, branch it: zundrel branch ") &&
               refusal.contains("#Bracket@v1 NEW"),
           qPrintable(refusal));
  // A command that is no panel's (a sort) is refused by the repository, and put back.
  harness.Presenter().Clear();
  harness.Window().findChild<QAction*>("actionSortByTitle")->trigger();
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.12);
  std::string error;
  // The head shows that nothing was written, and Length still being the first parameter shows that
  // the window's own product went back to its old order.
  QCOMPARE(repository->Head("Bracket", error), std::int64_t(1));
  QCOMPARE(harness.Controller().Session().GetProduct()->ChildParameterIds("Bracket").front(), std::string("Length"));
}

// The main line stays at the import and trial changes Length alone, so exactly one difference is
// expected: 0.12 shown as 120 mm on this side against 0.15 shown as 150 mm on the other.
void Lines::compareWithShowsBothSideBySideWithTheDifferencesMarked() {
  StudioHarness harness;
  std::string url;
  std::shared_ptr<qor::Repository> repository = NewRepository(harness, false, url);
  QVERIFY(repository);
  QVERIFY(repository->MakeBranch(At(*repository), "trial", "").Committed());
  CommitElsewhere(*repository, "trial", "Bracket/Length", 0.15);
  QVERIFY(harness.Window().Repository().Open(QString::fromStdString(url + "#Bracket")));

  QVERIFY(harness.Window().Lines().CompareAction()->isEnabled());
  QVERIFY(harness.Window().Lines().CompareWith(QString::fromStdString(url + "#Bracket@trial")));
  CompareDialog* dialog = harness.Window().Lines().ShownComparison();
  QVERIFY(dialog && dialog->isVisible());
  CompareModel& model = dialog->Model();
  QCOMPARE(model.DifferenceCount(), 1);
  QCOMPARE(model.headerData(CompareModel::OtherColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
           QString::fromStdString(url + "#Bracket@trial"));
  // Rows are looked up by path, so the case does not depend on their order. A path that is not
  // found stays at -1 and fails the check after the loop, before the row is used as an index.
  int length = -1;
  int width = -1;
  for (int row = 0; row < model.rowCount(); ++row) {
    const QString path = model.index(row, CompareModel::PathColumn).data().toString();
    if (path == "Bracket/Length") length = row;
    if (path == "Bracket/Width") width = row;
  }
  QVERIFY(length >= 0 && width >= 0);
  QCOMPARE(model.index(length, CompareModel::FieldColumn).data().toString(), QString("value"));
  QCOMPARE(model.index(length, CompareModel::ThisColumn).data().toString(), QString("120 mm"));
  QCOMPARE(model.index(length, CompareModel::OtherColumn).data().toString(), QString("150 mm"));
  // The difference is exposed twice: as a flag under the model's own role, and as the background
  // that the view paints.
  QVERIFY(model.index(length, CompareModel::OtherColumn).data(CompareModel::kChangedRole).toBool());
  QVERIFY(model.index(length, CompareModel::OtherColumn).data(Qt::BackgroundRole).isValid());
  // What is the same shows side by side too, unmarked.
  QCOMPARE(model.index(width, CompareModel::ThisColumn).data().toString(),
           model.index(width, CompareModel::OtherColumn).data().toString());
  QVERIFY(!model.index(width, CompareModel::OtherColumn).data(CompareModel::kChangedRole).toBool());
  // The filter removes rows from the model, so `length` and `width` no longer hold as row numbers
  // after this.
  dialog->DifferencesOnly().setChecked(true);
  QCOMPARE(model.rowCount(), 1);

  // A model file compares as well; one that cannot be read is said.
  QVERIFY(harness.Window().Lines().CompareWith(harness.ModelFile()));
  // The comparison is asked for again instead of going through `dialog`, so the check holds
  // whether or not the second CompareWith kept the same dialog.
  QCOMPARE(harness.Window().Lines().ShownComparison()->Model().DifferenceCount(), 0);
  harness.Presenter().Clear();
  QVERIFY(!harness.Window().Lines().CompareWith(QString::fromStdString(url + "#Bracket@nothing")));
  QCOMPARE(harness.Presenter().GetShown().size(), std::size_t(1));
  QVERIFY(harness.Presenter().GetShown().front().text.contains("Bracket has no branch or version nothing"));
}

// `take` is the index set in the conflict's combo box. 0.125 is the 125 mm typed in the window,
// and 0.13 is the value committed on trial.
void Lines::theMergeDialogDecidesAConflictForEitherSide_data() {
  QTest::addColumn<int>("take"); // 1 ours, 2 theirs
  QTest::addColumn<double>("merged");
  QTest::newRow("ours") << 1 << 0.125;
  QTest::newRow("theirs") << 2 << 0.13;
}

// Both lines change Length from 120 mm, which makes the conflict, while trial alone changes Width.
// The import is revision 1, trial's commits are 2 and 3, the window's edit is 4 and the merge is
// 5.
void Lines::theMergeDialogDecidesAConflictForEitherSide() {
  QFETCH(int, take);
  QFETCH(double, merged);
  StudioHarness harness;
  std::string url;
  std::shared_ptr<qor::Repository> repository = NewRepository(harness, false, url);
  QVERIFY(repository);
  QVERIFY(repository->MakeBranch(At(*repository), "trial", "bob").Committed());
  CommitElsewhere(*repository, "trial", "Bracket/Length", 0.13);
  CommitElsewhere(*repository, "trial", "Bracket/Width", 0.05);
  // Set before the edit, because the conflict's "ours" cell names the author of that commit.
  harness.Controller().SetAuthor("alice");
  QVERIFY(harness.Window().Repository().Open(QString::fromStdString(url + "#Bracket")));
  harness.SelectParameter("Bracket/Length");
  QAction* edit = harness.Window().findChild<QAction*>("actionEdit");
  edit->trigger();
  QLineEdit* value = harness.PanelEditor("PlmParamValueEditor");
  QVERIFY(value);
  value->selectAll();
  // Typed without a unit, the number is read in the display unit: 125 mm is stored as 0.125.
  QTest::keyClicks(value, "125");
  QTest::keyClick(value, Qt::Key_Return);
  std::string error;
  // Revision 4 shows that Return both accepted the panel and committed the edit.
  QCOMPARE(repository->Head("Bracket", error), std::int64_t(4));

  QVERIFY(harness.Window().Lines().MergeAction()->isEnabled());
  // MergeFrom returns while the dialog is still open, which lets the test operate it step by step.
  harness.Window().Lines().MergeFrom("trial");
  MergeDialog* dialog = harness.Window().Lines().OpenMerge();
  QVERIFY(dialog);
  // Nothing is written while a conflict is left.
  QCOMPARE(repository->Head("Bracket", error), std::int64_t(4));
  // Width is no conflict because one side alone changed it, so it gets no row to decide.
  QCOMPARE(dialog->Conflicts().rowCount(), 1);
  QCOMPARE(dialog->Conflicts().item(0, MergeDialog::PathColumn)->text(), QString("Bracket/Length"));
  QCOMPARE(dialog->Conflicts().item(0, MergeDialog::FieldColumn)->text(), QString("value"));
  QCOMPARE(dialog->Conflicts().item(0, MergeDialog::AncestorColumn)->text(), QString("120 mm"));
  // The text is compared up to "at " because a varying time follows.
  QVERIFY2(dialog->Conflicts().item(0, MergeDialog::OursColumn)->text().startsWith("125 mm\nalice at "),
           qPrintable(dialog->Conflicts().item(0, MergeDialog::OursColumn)->text()));
  // Revision 2 is the commit that changed Length on trial, not trial's latest, which is 3.
  QVERIFY(dialog->Conflicts().item(0, MergeDialog::TheirsColumn)->text().contains(", revision 2"));
  QVERIFY(!dialog->MergeButton().isEnabled());
  // Deciding the single conflict is what enables the merge button.
  dialog->Choice(0).setCurrentIndex(take);
  QVERIFY(dialog->MergeButton().isEnabled());
  dialog->MergeButton().click();

  // The merge is written as one revision, whichever side was taken.
  QCOMPARE(repository->Head("Bracket", error), std::int64_t(5));
  QCOMPARE(harness.ParameterValue("Bracket/Length"), merged);
  // What only the branch changed comes with it.
  QCOMPARE(harness.ParameterValue("Bracket/Width"), 0.05);
  // The merge has closed the dialog, so `dialog` is not used after the click.
  QVERIFY(!harness.Window().Lines().OpenMerge());
  QVERIFY2(harness.Controller().GetStatus().contains("Merged trial as revision 5"),
           qPrintable(harness.Controller().GetStatus()));
}

QTEST_MAIN(Lines)
#include "tst_Lines.moc"
