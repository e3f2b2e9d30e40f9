// A command a third-party module offers, used by a person: the example module's Greet in the
// Parameter menu and the toolbar with its label, keys and icon, offered on an object and not on a
// parameter, started from the menu, and recorded as a journal that the runner replays. The module
// is the example's build in this tree, or the one ZUNDREL_HELLO_MODULE_DIR names (the example
// built against the installed SDK).
#include "JournalRecording.h"
#include "MainWindow.h"
#include "ModuleCommands.h"
#include "ProductTreeModel.h"
#include "StudioTestSupport.h"

#include "Framework/QORUserCommands.h"
#include "Platform/ModuleLoader.h"
#include "Platform/Settings.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

using namespace studio;
using namespace studio::test;

namespace {

QString HelloModuleDir() {
  const QByteArray given = qgetenv("ZUNDREL_HELLO_MODULE_DIR");
  return given.isEmpty() ? QStringLiteral(ZUNDREL_HELLO_MODULE_DIR) : QString::fromLocal8Bit(given);
}

/// The window's menu titled `title` (its access key aside), or null.
QMenu* MenuTitled(MainWindow& window, const QString& title) {
  for (QAction* action : window.menuBar()->actions()) {
    if (action->menu() && action->text().remove(QLatin1Char('&')) == title) return action->menu();
  }
  return nullptr;
}

template <class Actions> QAction* GreetIn(const Actions& actions) {
  for (QAction* action : actions)
    if (action->objectName() == QLatin1String("actionModule_HelloGreetCmd")) return action;
  return nullptr;
}

/// Clicks the tree's node of `path`, as a person selects an object or a parameter.
void ClickTreeNode(StudioHarness& harness, const std::string& path) {
  QTreeView& tree = harness.Window().Tree();
  auto* model = static_cast<ProductTreeModel*>(tree.model());
  const QModelIndex index = model->IndexOfPath(path);
  QVERIFY2(index.isValid(), path.c_str());
  tree.setFocus();
  tree.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

} // namespace

class ModuleCommandsTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void theExamplesCommandStartsFromTheParameterMenu();
  void itsLabelFollowsTheLanguage();
  void keysTheWindowUsesAreLeftOffAndAClassNoOneRegistersIsLeftOut();
};

void ModuleCommandsTest::initTestCase() {
  STUDIO_REQUIRE_PLATFORM();
  const QString library = QDir(HelloModuleDir()).filePath(QStringLiteral("libHello.so"));
  const qor::ModuleLoadResult loaded = qor::LoadModuleFile("Hello", library.toStdString());
  QVERIFY2(loaded.ok, loaded.message.c_str());
}

void ModuleCommandsTest::theExamplesCommandStartsFromTheParameterMenu() {
  StudioHarness harness;
  MainWindow& window = harness.Window();
  QMenu* parameterMenu = MenuTitled(window, QStringLiteral("Parameter"));
  QVERIFY(parameterMenu);
  QAction* greet = GreetIn(parameterMenu->actions());
  QVERIFY2(greet, "Greet is not in the Parameter menu");
  auto* toolBar = window.findChild<QToolBar*>(QStringLiteral("MainToolBar"));
  QVERIFY(toolBar && GreetIn(toolBar->actions()) == greet);
  QCOMPARE(greet->text(), QStringLiteral("&Greet..."));
  QCOMPARE(greet->toolTip(), QStringLiteral("Greets someone, by the name you type"));
  QCOMPARE(greet->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+G")));
  QVERIFY2(!greet->icon().pixmap(22, 22).isNull(), "the icon beside the module's library was not read");

  // The module's extension offers it on an object, not on a parameter.
  ClickTreeNode(harness, "Bracket/Length");
  QVERIFY(!greet->isEnabled());
  QVERIFY(window.findChild<QAction*>(QStringLiteral("actionEdit"))->isEnabled());
  ClickTreeNode(harness, "Bracket/Arm.1");
  QVERIFY(greet->isEnabled());
  QVERIFY2(!window.findChild<QAction*>(QStringLiteral("actionEdit"))->isEnabled(),
           "an object selected for a module's command is no parameter to edit");

  const QString journal = QDir(harness.Folder()).filePath(QStringLiteral("greet.zjl"));
  QVERIFY(window.Recording().Start(journal));
  greet->trigger();
  QVERIFY(harness.Controller().Session().IsCommandRunning());
  QVERIFY(!greet->isEnabled());
  QDialog* frame = harness.FrontDialog();
  QVERIFY2(frame, "Greet opened no panel");
  auto* name = frame->findChild<QLineEdit*>(QStringLiteral("NameEditor"));
  QVERIFY(name);
  name->setFocus();
  QTest::keyClicks(name, QStringLiteral("world"));
  QTest::mouseClick(frame->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  QVERIFY(!harness.Controller().Session().IsCommandRunning());
  window.Recording().Stop();
  QVERIFY(!harness.Presenter().GetShown().empty());
  QCOMPARE(harness.Presenter().GetShown().back().text, QStringLiteral("Hello, world!"));
  QVERIFY(greet->isEnabled());

  // What the person did is a journal that the runner replays with the module loaded.
  const QString recorded = ReadFile(journal);
  QVERIFY2(recorded.contains(QStringLiteral("select Bracket/Arm.1\ncreate HelloGreetCmd\n")), qPrintable(recorded));
  const QString expectation = QStringLiteral("expect messages information \"Greeting\" \"Hello, world!\"\n");
  QVERIFY(WriteBytes(journal, (recorded + expectation).toUtf8()));
  QProcess runner;
  const QString modules = QString::fromStdString(qor::Settings().modulePath.string()) + ":" + HelloModuleDir();
  runner.start(ZUNDREL_RUNNER_PROGRAM, {"--module-path", modules, "replay", "--strict", journal});
  QVERIFY(runner.waitForFinished(60000));
  QVERIFY2(runner.exitCode() == 0,
           qPrintable(QString::fromUtf8(runner.readAllStandardOutput() + runner.readAllStandardError())));
}

void ModuleCommandsTest::itsLabelFollowsTheLanguage() {
  StudioHarness harness;
  QAction* greet = GreetIn(harness.Window().ModuleActions().Actions());
  QVERIFY(greet);
  harness.Window().SetLanguage("fr");
  QCOMPARE(greet->text(), QStringLiteral("&Saluer..."));
  harness.Window().SetLanguage("en");
  QCOMPARE(greet->text(), QStringLiteral("&Greet..."));
}

void ModuleCommandsTest::keysTheWindowUsesAreLeftOffAndAClassNoOneRegistersIsLeftOut() {
  // Offered by the program itself: a command on Edit Parameter's keys, and one of no class.
  QORUserCommands::Register(QORUserCommandHeader{"QORPLMParmPublishSynchroCmd", "HelloGreetCmd", "Title", nullptr,
                                                 "Ctrl+E", nullptr, nullptr});
  QORUserCommands::Register(
      QORUserCommandHeader{"NoSuchCommandCmd", "HelloGreetCmd", "Title", nullptr, nullptr, nullptr, nullptr});
  StudioHarness harness;
  const std::vector<QAction*>& actions = harness.Window().ModuleActions().Actions();
  QAction* taken = nullptr;
  for (QAction* action : actions) {
    QVERIFY(action->objectName() != QLatin1String("actionModule_NoSuchCommandCmd"));
    if (action->objectName() == QLatin1String("actionModule_QORPLMParmPublishSynchroCmd")) taken = action;
  }
  QVERIFY2(taken, "a command on keys the window uses is still offered");
  QVERIFY(taken->shortcut().isEmpty());
  QCOMPARE(harness.Window().findChild<QAction*>(QStringLiteral("actionEdit"))->shortcut(),
           QKeySequence(QStringLiteral("Ctrl+E")));
  // Without a target, any selection suits it.
  ClickTreeNode(harness, "Bracket/Length");
  QVERIFY(taken->isEnabled());
}

QTEST_MAIN(ModuleCommandsTest)
#include "tst_ModuleCommands.moc"
