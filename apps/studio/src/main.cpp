// Zundrel Studio: a person edits, publishes and reorders a product's parameters through the module.
#include "CommandLineReplay.h"
#include "JournalReplay.h"
#include "MainWindow.h"
#include "MessagePresenter.h"
#include "RepositoryActions.h"
#include "StudioCommandLine.h"
#include "StudioController.h"

#include "Journal/Executor.h"

#include "StandardStreams.h"

#include "Platform/ModuleLoader.h"
#include "Platform/Repository.h"
#include "Platform/Settings.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdlib>

// Runs the studio as one window over one controller, or answers an information-only request
// without needing a display. The command line first fills the shared platform settings, then the
// window is built and shown, then the modules are loaded, and after that a journal is replayed or
// a model is opened. Journals take precedence: when there are some, the files named on the command
// line are not opened. Past the information branch, the exit code is what the event loop returns.
int main(int argc, char** argv) {
  zundrel::CheckStandardStreamsAtExit("zundrel-studio", EXIT_FAILURE);
  QCoreApplication::setApplicationName(QStringLiteral("Zundrel Studio"));
  QCoreApplication::setApplicationVersion(QStringLiteral(ZUNDREL_VERSION));
  if (studio::StudioCommandLine::AsksOnlyForInformation(argc, argv)) {
    // The window's application needs a display; these answers do not.
    QCoreApplication information(argc, argv);
    studio::StudioCommandLine commandLine;
    // QCommandLineParser::process ends the program itself after printing help or the version, or
    // on a parse error, so the return below is reached when it did none of these.
    commandLine.Parser().process(information);
    return 0;
  }
  QApplication application(argc, argv);

  studio::StudioCommandLine commandLine;
  QCommandLineParser& parser = commandLine.Parser();
  parser.process(application);
  const QCommandLineOption& resources = commandLine.Resources();
  const QCommandLineOption& modulePath = commandLine.ModulePath();
  const QCommandLineOption& locale = commandLine.Locale();
  const QCommandLineOption& author = commandLine.Author();
  const QCommandLineOption& replay = commandLine.Replay();
  const QCommandLineOption& step = commandLine.Step();

  // This is a reference to the shared settings, so they have to be filled before LoadModulesOnce
  // runs and before the sample's path is built from resourceDir.
  qor::PlatformSettings& settings = qor::Settings();
  settings.resourceDir = parser.isSet(resources) ? std::filesystem::path(parser.value(resources).toStdString())
                                                 : qor::DefaultResourceDir();
  settings.modulePath = parser.isSet(modulePath) ? std::filesystem::path(parser.value(modulePath).toStdString())
                                                 : qor::DefaultModulePath();

  // A replay from the command line shows nothing that waits: its messages are recorded.
  const QStringList journals = parser.values(replay);
  studio::DialogPresenter dialogs;
  studio::RecordingPresenter records;
  // The cast gives both branches one base type. Both presenters are declared before the window, so
  // they outlive it.
  studio::MessagePresenter& presenter = journals.isEmpty() ? static_cast<studio::MessagePresenter&>(dialogs) : records;
  studio::StudioController controller;
  controller.SetAuthor(parser.value(author));
  studio::MainWindow window(controller, presenter);
  window.SetLanguage(qor::ResolveLocale(parser.value(locale).toStdString()));
  window.show();

  const qor::ModuleLoadResult& module = zundrel::LoadModulesOnce();
  window.ShowModuleCommands();
  if (!journals.isEmpty()) {
    // The replay says so at the journal's model line, as the runner does.
    studio::CommandLineReplay replayed(window, journals, parser.isSet(step) ? studio::JournalReplay::StepByStep : 0);
    replayed.Start();
    // The event loop runs inside this block because the replay object is a local and must live
    // until the loop ends.
    return application.exec();
  }
  // A failed load is reported in the window and does not end the program; the file is still
  // opened.
  if (!module.ok) window.ReportModuleLoadFailure(QString::fromStdString(module.message));

  QStringList files = parser.positionalArguments();
  // Without a file argument the bundled sample is opened; with several, the first one is taken.
  QString file = files.isEmpty()
                     ? QString::fromStdString((settings.resourceDir / "samples" / "bracket.zmodel.json").string())
                     : files.front();
  if (qor::IsRepositoryUrl(file.toStdString())) {
    window.Repository().Open(file);
  } else {
    window.OpenFile(file);
  }
  return application.exec();
}
