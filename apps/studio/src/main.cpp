// Zundrel Studio: a person edits, publishes and reorders a product's parameters through the module.
#include "CommandLineReplay.h"
#include "JournalReplay.h"
#include "MainWindow.h"
#include "MessagePresenter.h"
#include "RepositoryActions.h"
#include "StudioController.h"

#include "Journal/Executor.h"

#include "Platform/ModuleLoader.h"
#include "Platform/Repository.h"
#include "Platform/Settings.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zundrel Studio"));
  QApplication::setApplicationVersion(QStringLiteral("0.1.0"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Edits, publishes and reorders the parameters of a product."));
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption resources(QStringLiteral("resources"), QStringLiteral("Resource folder (catalogs, styles)."),
                               QStringLiteral("DIR"));
  QCommandLineOption modulePath(QStringLiteral("module-path"),
                                QStringLiteral("Folders of module libraries, separated by ':'."),
                                QStringLiteral("DIR"));
  QCommandLineOption locale(QStringLiteral("locale"), QStringLiteral("Language: en or fr."), QStringLiteral("NAME"));
  QCommandLineOption author(
      QStringLiteral("author"),
      QStringLiteral("Author of the revisions committed to a repository (default: the user name)."),
      QStringLiteral("NAME"));
  QCommandLineOption replay(
      QStringLiteral("replay"),
      QStringLiteral("Replays the journal in the window, written as `zundrel replay` writes it, then exits with "
                     "its status; never waits for a person. Given again, each journal in turn."),
      QStringLiteral("JOURNAL"));
  QCommandLineOption step(QStringLiteral("step"),
                          QStringLiteral("With --replay: one line each time Next Step (F10) is pressed."));
  parser.addOptions({resources, modulePath, locale, author, replay, step});
  parser.addPositionalArgument(QStringLiteral("file"),
                               QStringLiteral("The model file to open (.zmodel.json), or URL#ROOT of a product in a "
                                              "repository (sqlite:team.db#Bracket, postgresql://...#Bracket)."));
  parser.process(application);

  qor::PlatformSettings& settings = qor::Settings();
  settings.resourceDir = parser.isSet(resources) ? std::filesystem::path(parser.value(resources).toStdString())
                                                 : qor::DefaultResourceDir();
  settings.modulePath = parser.isSet(modulePath) ? std::filesystem::path(parser.value(modulePath).toStdString())
                                                 : qor::DefaultModulePath();

  // A replay from the command line shows nothing that waits: its messages are recorded.
  const QStringList journals = parser.values(replay);
  studio::DialogPresenter dialogs;
  studio::RecordingPresenter records;
  studio::MessagePresenter& presenter = journals.isEmpty() ? static_cast<studio::MessagePresenter&>(dialogs) : records;
  studio::StudioController controller;
  controller.SetAuthor(parser.value(author));
  studio::MainWindow window(controller, presenter);
  window.SetLanguage(qor::ResolveLocale(parser.value(locale).toStdString()));
  window.show();

  const qor::ModuleLoadResult& module = zundrel::LoadModulesOnce();
  if (!journals.isEmpty()) {
    // The replay says so at the journal's model line, as the runner does.
    studio::CommandLineReplay replayed(window, journals, parser.isSet(step) ? studio::JournalReplay::StepByStep : 0);
    replayed.Start();
    return application.exec();
  }
  if (!module.ok) window.ReportModuleLoadFailure(QString::fromStdString(module.message));

  QStringList files = parser.positionalArguments();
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
