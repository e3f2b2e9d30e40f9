// The studio on a product kept in a repository: opened from it, each command committed as a
// revision, the selected parameter's history in its dock with a revert, refused commits reported,
// and other sessions' commits brought in. Each case runs on an SQLite file and on a throwaway
// PostgreSQL cluster.
#include "HistoryDock.h"
#include "ParameterFilterModel.h"
#include "ParameterTableActions.h"
#include "ParameterTableModel.h"
#include "PostgresCluster.h"
#include "RepositoryWatch.h"
#include "StudioTestSupport.h"

#include "Platform/ProductModel.h"
#include "Platform/Repository.h"

#include <nlohmann/json.hpp>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <optional>

using namespace studio;
using namespace studio::test;

namespace {

zundrel::testing::PostgresCluster& Cluster() {
  static zundrel::testing::PostgresCluster cluster;
  return cluster;
}

std::shared_ptr<qor::Repository> Connect(const std::string& url, qor::Repository::OpenMode mode) {
  std::string error;
  std::optional<qor::RepositoryAddress> address = qor::ParseRepositoryUrl(url, ".", error);
  std::shared_ptr<qor::Repository> repository = address ? qor::Repository::Open(*address, mode, error) : nullptr;
  if (!repository) qWarning("%s", error.c_str());
  return repository;
}

/// Where `login` works on `url`: on PostgreSQL the URL as that login, the author of what it commits;
/// on SQLite the URL as it is.
std::string As(const std::string& url, const std::string& login) {
  if (!url.starts_with("postgresql:")) return url;
  Cluster().EnsureLogin(login);
  return zundrel::testing::PostgresCluster::AsLogin(url, login);
}

/// The author a session names for `login`: none on PostgreSQL, where the login is the author.
std::string Label(const std::string& url, const std::string& login) {
  return url.starts_with("postgresql:") ? std::string() : login;
}

} // namespace

class RepositoryProducts : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void anEditIsCommittedAndTheTitleFollowsTheRevision_data() { Stores(); }
  void anEditIsCommittedAndTheTitleFollowsTheRevision();
  void theHistoryDockListsTheParametersRevisionsAndRevertsOne_data() { Stores(); }
  void theHistoryDockListsTheParametersRevisionsAndRevertsOne();
  void anEditOverAnotherSessionsChangeIsRefusedAndTheWatchBringsItIn_data() { Stores(); }
  void anEditOverAnotherSessionsChangeIsRefusedAndTheWatchBringsItIn();
  void anUndoNeverTakesBackAColleaguesLaterChange_data() { Stores(); }
  void anUndoNeverTakesBackAColleaguesLaterChange();
  void aCommandThatChangesNothingCommitsNothing_data() { Stores(); }
  void aCommandThatChangesNothingCommitsNothing();
  void aCellEditAndAnImportAreEachOneRevision_data();
  void aCellEditAndAnImportAreEachOneRevision();
  void aProductThatIsNotThereIsReportedAndTheOpenOneStays();

private:
  static void Stores();
  /// A repository holding the harness's model as revision 1; its URL, "" when it could not be made.
  static std::string NewRepository(StudioHarness& harness);
  static void EditValue(StudioHarness& harness, const std::string& path, const QString& typed);
  static std::int64_t Head(const std::string& url);
  /// Sets the value of the parameter at `path` in the repository's product as `author`, through
  /// the runner's own session (another program, as a colleague's would be).
  static void CommitElsewhere(StudioHarness& harness, const std::string& url, const std::string& author,
                              const std::string& path, const std::string& typed);
  /// The value cell of the parameter's row, as the table shows it.
  static QString ShownValue(StudioHarness& harness, const std::string& path);
};

void RepositoryProducts::initTestCase() {
  STUDIO_REQUIRE_PLATFORM();
  // Started here, so that a machine without PostgreSQL fails once, plainly.
  QVERIFY2(Cluster().Running(), Cluster().Error().c_str());
}

void RepositoryProducts::Stores() {
  QTest::addColumn<bool>("postgres");
  QTest::newRow("SQLite") << false;
  QTest::newRow("PostgreSQL") << true;
}

std::string RepositoryProducts::NewRepository(StudioHarness& harness) {
  QFETCH(bool, postgres);
  const std::string url =
      postgres ? Cluster().NewDatabase() : "sqlite:" + (harness.Folder() + "/team.db").toStdString();
  if (url.empty()) return url;
  std::shared_ptr<qor::Repository> repository = Connect(url, qor::Repository::OpenMode::Create);
  std::string error;
  if (!repository || !repository->Import(*harness.Controller().Session().GetProduct(), Label(url, "importer"), error)) {
    qWarning("%s", error.c_str());
    return "";
  }
  return url;
}

std::int64_t RepositoryProducts::Head(const std::string& url) {
  std::shared_ptr<qor::Repository> repository = Connect(url, qor::Repository::OpenMode::Existing);
  std::string error;
  return repository ? repository->Head("Bracket", error) : -1;
}

QString RepositoryProducts::ShownValue(StudioHarness& harness, const std::string& path) {
  harness.SelectParameter(path);
  ParameterTableModel& model = harness.Window().TableModel();
  return model.index(model.RowOf(path), ParameterTableModel::ValueColumn).data().toString();
}

void RepositoryProducts::EditValue(StudioHarness& harness, const std::string& path, const QString& typed) {
  harness.SelectParameter(path);
  QAction* edit = harness.Window().findChild<QAction*>("actionEdit");
  QVERIFY(edit && edit->isEnabled());
  edit->trigger();
  QLineEdit* value = harness.PanelEditor("PlmParamValueEditor");
  QVERIFY(value);
  value->selectAll();
  QTest::keyClicks(value, typed);
  QTest::keyClick(value, Qt::Key_Return);
  QVERIFY(!harness.Controller().Session().IsCommandRunning());
}

void RepositoryProducts::anEditIsCommittedAndTheTitleFollowsTheRevision() {
  StudioHarness harness;
  const std::string url = NewRepository(harness);
  QVERIFY(!url.empty());
  QVERIFY(harness.Window().Repository().Open(QString::fromStdString(url + "#Bracket")));

  // The title names the product's place with the password masked, never the model file.
  const QString shown = QString::fromStdString(qor::MaskPassword(url) + "#Bracket");
  QVERIFY2(harness.Window().windowTitle().startsWith(shown + " at revision 1"),
           qPrintable(harness.Window().windowTitle()));
  QVERIFY(!harness.Window().windowTitle().contains("password"));
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.12);
  QVERIFY(harness.Window().Repository().History().isVisible());

  EditValue(harness, "Bracket/Length", "150");
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.15);
  QCOMPARE(Head(url), 2);
  QVERIFY2(harness.Window().windowTitle().contains(" at revision 2"), qPrintable(harness.Window().windowTitle()));
  // It is in the repository already: nothing is left to save and closing asks nothing.
  QVERIFY(!harness.Window().isWindowModified());

  // Undo is a command like the others: a revision of its own.
  harness.Window().findChild<QAction*>("actionUndo")->trigger();
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.12);
  QCOMPARE(Head(url), 3);
  harness.Window().close();
  QCOMPARE(harness.Presenter().QuestionCount(), 0);

  std::unique_ptr<qor::RepositoryProduct> hold;
  std::string error;
  std::unique_ptr<qor::Product> stored =
      Connect(url, qor::Repository::OpenMode::Existing)->Load("Bracket", hold, error);
  QVERIFY2(stored, error.c_str());
  QCOMPARE(nlohmann::json::parse(stored->ShowParameter("Bracket/Length"))["value"].get<double>(), 0.12);
}

void RepositoryProducts::theHistoryDockListsTheParametersRevisionsAndRevertsOne() {
  StudioHarness harness;
  const std::string url = NewRepository(harness);
  QVERIFY(!url.empty());
  harness.Controller().SetAuthor(QString::fromStdString(Label(url, "alice")));
  QVERIFY(harness.Window().Repository().Open(QString::fromStdString(As(url, "alice") + "#Bracket")));
  QVERIFY2(harness.Window().windowTitle().contains(" at revision 1 (alice)"),
           qPrintable(harness.Window().windowTitle()));
  EditValue(harness, "Bracket/Length", "150");
  EditValue(harness, "Bracket/Width", "50");
  EditValue(harness, "Bracket/Length", "180");

  harness.SelectParameter("Bracket/Length");
  QTreeWidget& list = harness.Window().Repository().History().List();
  // Newest first, and only the revisions that changed the parameter shown.
  QCOMPARE(list.topLevelItemCount(), 2);
  QCOMPARE(list.topLevelItem(0)->text(0), QString("4"));
  QCOMPARE(list.topLevelItem(1)->text(0), QString("2"));
  QCOMPARE(list.topLevelItem(1)->text(2), QString("alice"));
  // Named after the module's command, as the runner names its revisions.
  QCOMPARE(list.topLevelItem(1)->text(3), QString("QORPLMParmEditCmd"));
  QVERIFY2(list.topLevelItem(1)->text(4).contains(QString("value: 0.12 \u2192 0.15")),
           qPrintable(list.topLevelItem(1)->text(4)));
  QVERIFY(!list.topLevelItem(1)->text(1).isEmpty());
  // The whole time is read, and each field changed is a line "field: old → new" of its own.
  QApplication::processEvents();
  const int timeWidth = list.fontMetrics().horizontalAdvance(list.topLevelItem(1)->text(1));
  QVERIFY2(list.columnWidth(1) >= timeWidth,
           qPrintable(QStringLiteral("%1 < %2").arg(list.columnWidth(1)).arg(timeWidth)));
  for (const QString& line : list.topLevelItem(1)->text(4).split(QLatin1Char('\n')))
    QVERIFY2(line.contains(QStringLiteral(": ")) && line.contains(QStringLiteral(" \u2192 ")), qPrintable(line));
  QCOMPARE(list.topLevelItem(1)->toolTip(4), list.topLevelItem(1)->text(4));

  QPushButton* revert = harness.Window().Repository().History().findChild<QPushButton*>("RevertRevision");
  QVERIFY(revert);
  QVERIFY(!revert->isEnabled()); // nothing chosen yet
  // Revision 2 was changed again by 4: the revert is refused, says so, and writes nothing.
  list.setCurrentItem(list.topLevelItem(1));
  QVERIFY(revert->isEnabled());
  harness.Presenter().Clear();
  revert->click();
  QCOMPARE(Head(url), 4);
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.18);
  QCOMPARE(harness.Presenter().GetShown().size(), std::size_t(1));
  QVERIFY2(harness.Presenter().GetShown().front().text.contains("Bracket/Length was changed again by alice"),
           qPrintable(harness.Presenter().GetShown().front().text));

  // The newest can go: a new revision, brought into the window and its dock.
  list.setCurrentItem(list.topLevelItem(0));
  revert->click();
  QCOMPARE(Head(url), 5);
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.15);
  QCOMPARE(harness.ParameterValue("Bracket/Width"), 0.05);
  QVERIFY2(harness.Window().windowTitle().contains(" at revision 5"), qPrintable(harness.Window().windowTitle()));
  QCOMPARE(list.topLevelItemCount(), 3);
  QCOMPARE(list.topLevelItem(0)->text(3), QString("revert 4"));
  QVERIFY(ShownValue(harness, "Bracket/Length").startsWith("150"));
}

void RepositoryProducts::anEditOverAnotherSessionsChangeIsRefusedAndTheWatchBringsItIn() {
  StudioHarness harness;
  const std::string url = NewRepository(harness);
  QVERIFY(!url.empty());
  QVERIFY(harness.Window().Repository().Open(QString::fromStdString(url + "#Bracket")));
  EditValue(harness, "Bracket/Length", "150");
  auto* watch = harness.Window().findChild<RepositoryWatch*>();
  QVERIFY(watch);
  // The window must not hear of the other session before its own edit: it is stopped, and
  // started again below.
  watch->Watch(nullptr);

  // Another session (bob) takes the edit back behind the window.
  const qor::CommitOutcome other =
      Connect(As(url, "bob"), qor::Repository::OpenMode::Existing)->Revert("Bracket", 2, Label(url, "bob"));
  QVERIFY2(other.Committed(), other.message.c_str());

  harness.Presenter().Clear();
  EditValue(harness, "Bracket/Length", "200");
  QCOMPARE(Head(url), 3);
  QCOMPARE(harness.Presenter().GetShown().size(), std::size_t(1));
  const QString refusal = harness.Presenter().GetShown().front().text;
  // Named as the user knows it, not by the command's class.
  QVERIFY2(refusal.contains("cannot commit Edit Length to ") &&
               refusal.contains("Bracket/Length was changed by bob at ") && refusal.contains("reload"),
           qPrintable(refusal));
  // The session is put back as it was before the refused edit; what was typed is kept.
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.15);
  QVERIFY2(refusal.contains("What you typed in Edit Length is kept"), qPrintable(refusal));
  QAction* applyAgain = harness.Window().findChild<QAction*>("actionApplyAgain");
  QVERIFY(applyAgain && applyAgain->isEnabled());

  watch->Watch(harness.Controller().Session().Repository());
  // SQLite is asked now and then, PostgreSQL announces the commit: either way it comes in.
  QTRY_COMPARE_WITH_TIMEOUT(harness.ParameterValue("Bracket/Length"), 0.12, 5 * RepositoryWatch::kPollMilliseconds);
  QVERIFY2(harness.Window().windowTitle().contains(" at revision 3"), qPrintable(harness.Window().windowTitle()));
  // The row shows it too, not only the product.
  QVERIFY2(ShownValue(harness, "Bracket/Length").startsWith("120"), qPrintable(ShownValue(harness, "Bracket/Length")));

  // A commit made while the window watches comes in as well (PostgreSQL: through its announcement).
  const qor::CommitOutcome again =
      Connect(As(url, "bob"), qor::Repository::OpenMode::Existing)->Revert("Bracket", 3, Label(url, "bob"));
  QVERIFY2(again.Committed(), again.message.c_str());
  QTRY_COMPARE_WITH_TIMEOUT(harness.ParameterValue("Bracket/Length"), 0.15, 5 * RepositoryWatch::kPollMilliseconds);

  // Now the same edit goes in: Apply Again opens the panel with what was typed, on Bob's value.
  applyAgain->trigger();
  QLineEdit* value = harness.PanelEditor("PlmParamValueEditor");
  QVERIFY(value);
  QCOMPARE(value->text(), QString("200"));
  QTest::keyClick(value, Qt::Key_Return);
  QVERIFY(!harness.Controller().Session().IsCommandRunning());
  QCOMPARE(Head(url), 5);
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.2);
  QVERIFY(!applyAgain->isEnabled());
}

void RepositoryProducts::CommitElsewhere(StudioHarness& harness, const std::string& url, const std::string& author,
                                         const std::string& path, const std::string& typed) {
  const QString journal = harness.Folder() + "/elsewhere.zjl";
  QFile out(journal);
  QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  out.write(QString::fromStdString("model \"" + As(url, author) + "#Bracket\"\nselect " + path +
                                   "\nedit\ntype PlmParamValueEditor \"" + typed +
                                   "\"\nfinish PlmParamValueEditor\nok\nexpect command none\n")
                .toUtf8());
  out.close();
  QProcess runner;
  QStringList arguments{"replay", "--write-anywhere", journal};
  if (const std::string label = Label(url, author); !label.empty())
    arguments = QStringList{"--author", QString::fromStdString(label)} + arguments;
  runner.start(ZUNDREL_RUNNER_PROGRAM, arguments);
  QVERIFY(runner.waitForFinished(30000));
  QVERIFY2(runner.exitCode() == 0, (runner.readAllStandardOutput() + runner.readAllStandardError()).constData());
}

void RepositoryProducts::anUndoNeverTakesBackAColleaguesLaterChange() {
  // Bob sets the length to 135; Alice then sets 150, and Bob's window brings it in. Bob's undo
  // would put back 120 over Alice's change: it is refused, as a revert would be, and writes
  // nothing; his window keeps Alice's value, and his undo stays there for him.
  StudioHarness harness;
  const std::string url = NewRepository(harness);
  QVERIFY(!url.empty());
  harness.Controller().SetAuthor(QString::fromStdString(Label(url, "bob")));
  QVERIFY(harness.Window().Repository().Open(QString::fromStdString(As(url, "bob") + "#Bracket")));
  EditValue(harness, "Bracket/Length", "135");
  QCOMPARE(Head(url), 2);
  CommitElsewhere(harness, url, "alice", "Bracket/Length", "150");
  QCOMPARE(Head(url), 3);
  harness.Controller().RefreshFromRepository();
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.15);

  harness.Presenter().Clear();
  QVERIFY(harness.Controller().CanUndo());
  harness.Window().findChild<QAction*>("actionUndo")->trigger();
  QCOMPARE(Head(url), 3);
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.15);
  QCOMPARE(harness.Presenter().GetShown().size(), std::size_t(1));
  const QString refusal = harness.Presenter().GetShown().front().text;
  QVERIFY2(refusal.contains("cannot undo Edit Length") &&
               refusal.contains("Bracket/Length was changed again by alice at ") && refusal.contains("(revision 3)"),
           qPrintable(refusal));
  QVERIFY(harness.Controller().CanUndo());

  // Once Alice's change is taken back, Bob's undo goes through.
  CommitElsewhere(harness, url, "alice", "Bracket/Length", "135");
  harness.Controller().RefreshFromRepository();
  harness.Window().findChild<QAction*>("actionUndo")->trigger();
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.12);
  QCOMPARE(Head(url), 5);
}

void RepositoryProducts::aCommandThatChangesNothingCommitsNothing() {
  // Bob sets 135; Alice sets 120 again, which Bob's window brings in. Bob's undo would write 120
  // over 120: the step is undone, and no revision says "undo" with nothing in it.
  StudioHarness harness;
  const std::string url = NewRepository(harness);
  QVERIFY(!url.empty());
  harness.Controller().SetAuthor(QString::fromStdString(Label(url, "bob")));
  QVERIFY(harness.Window().Repository().Open(QString::fromStdString(As(url, "bob") + "#Bracket")));
  EditValue(harness, "Bracket/Length", "120");
  QCOMPARE(Head(url), 1);
  EditValue(harness, "Bracket/Length", "135");
  QCOMPARE(Head(url), 2);
  CommitElsewhere(harness, url, "alice", "Bracket/Length", "120");
  harness.Controller().RefreshFromRepository();
  QCOMPARE(Head(url), 3);
  harness.Presenter().Clear();
  harness.Window().findChild<QAction*>("actionUndo")->trigger();
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.12);
  QCOMPARE(Head(url), 3);
  QVERIFY(harness.Presenter().GetShown().empty());
  QVERIFY(harness.Controller().CanRedo());
  // Redone, it is Bob's change again: a revision of its own.
  harness.Window().findChild<QAction*>("actionRedo")->trigger();
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.135);
  QCOMPARE(Head(url), 4);
  // Every revision changed something.
  std::string error;
  std::shared_ptr<qor::Repository> repository = Connect(url, qor::Repository::OpenMode::Existing);
  const std::vector<qor::ParameterRevision> revisions = repository->History("Bracket", "Bracket/Length", error);
  QCOMPARE(revisions.size(), std::size_t(3));
  for (const qor::ParameterRevision& revision : revisions) {
    QVERIFY(!revision.fields.empty());
    for (const qor::FieldChange& field : revision.fields)
      QVERIFY2(field.before != field.after, revision.revision.command.c_str());
  }
}

void RepositoryProducts::aCellEditAndAnImportAreEachOneRevision_data() {
  QTest::addColumn<bool>("postgres");
  QTest::addColumn<bool>("confirmed");
  QTest::newRow("applied") << false << true;
  QTest::newRow("cancelled") << false << false;
}

void RepositoryProducts::aCellEditAndAnImportAreEachOneRevision() {
  QFETCH(bool, confirmed);
  StudioHarness harness;
  const std::string url = NewRepository(harness);
  QVERIFY(!url.empty());
  QVERIFY(harness.Window().Repository().Open(QString::fromStdString(url + "#Bracket")));

  // A value typed in its cell runs the module's edit: one revision.
  harness.SelectParameter("Bracket/Length");
  QTableView& table = harness.Window().Table();
  ParameterFilterModel& rows = harness.Window().TableRows();
  table.setFocus();
  table.selectionModel()->setCurrentIndex(rows.index(rows.RowOf("Bracket/Length"), ParameterTableModel::ValueColumn),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  table.edit(table.currentIndex());
  auto* cell = table.findChild<QLineEdit*>("InPlaceEditor");
  QVERIFY(cell);
  cell->selectAll();
  QTest::keyClick(cell, Qt::Key_Backspace);
  QTest::keyClicks(cell, "140");
  QTest::keyClick(cell, Qt::Key_Return);
  // The module runs once the editor has gone.
  QTest::qWait(0);
  QApplication::processEvents();
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.14);
  QCOMPARE(Head(url), 2);

  // An import of several rows: its preview asks the module and is taken back, never committed;
  // what is applied is one revision, as it is one undo step.
  const QString file = harness.Folder() + "/parameters.csv";
  QString error;
  QVERIFY2(harness.Window().TableActions().ExportTo(file, false, error), qPrintable(error));
  QFile csv(file);
  QVERIFY(csv.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(csv.readAll());
  csv.close();
  text.replace(QRegularExpression("Bracket/Length,Length,Length,[^,]*,"), "Bracket/Length,Length,Length,150 mm,");
  text.replace(QRegularExpression("Bracket/Width,Width,[^,]*,"), "Bracket/Width,Width,Plate width,");
  QVERIFY(csv.open(QIODevice::WriteOnly | QIODevice::Truncate));
  csv.write(text.toUtf8());
  csv.close();
  harness.Presenter().SetConfirmAnswer(confirmed);
  QCOMPARE(harness.Window().TableActions().ImportFrom(file, error), confirmed);
  QCOMPARE(harness.Presenter().ConfirmedRows().size(), std::size_t(2));
  QCOMPARE(Head(url), confirmed ? 3 : 2);
  QCOMPARE(harness.ParameterValue("Bracket/Length"), confirmed ? 0.15 : 0.14);

  // Whatever happened, the repository holds what the window shows.
  std::unique_ptr<qor::RepositoryProduct> hold;
  std::string why;
  std::unique_ptr<qor::Product> stored = Connect(url, qor::Repository::OpenMode::Existing)->Load("Bracket", hold, why);
  QVERIFY2(stored, why.c_str());
  QCOMPARE(stored->ToText(), harness.Controller().Session().GetProduct()->ToText());
}

void RepositoryProducts::aProductThatIsNotThereIsReportedAndTheOpenOneStays() {
  StudioHarness harness;
  const std::string url = "sqlite:" + (harness.Folder() + "/missing.db").toStdString();
  harness.Presenter().Clear();
  QVERIFY(!harness.Window().Repository().Open(QString::fromStdString(url + "#Bracket")));
  QVERIFY(harness.IsOpen());
  QCOMPARE(harness.Controller().Session().Repository(), nullptr);
  QVERIFY(harness.Window().windowTitle().startsWith("bracket.zmodel.json"));
  QVERIFY(!harness.Window().Repository().History().isVisible());
  QCOMPARE(harness.Presenter().GetShown().size(), std::size_t(1));
  QVERIFY2(harness.Presenter().GetShown().front().text.contains("missing.db"),
           qPrintable(harness.Presenter().GetShown().front().text));
  // Opening never makes a file.
  QVERIFY(!QFileInfo::exists(harness.Folder() + "/missing.db"));
}

QTEST_MAIN(RepositoryProducts)
#include "tst_Repository.moc"
