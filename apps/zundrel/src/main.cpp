// zundrel: replays journals against the platform and the module, and shows or checks model files.
#include "JournalRunner.h"
#include "JournalSyntax.h"
#include "Monkey.h"
#include "Transcript.h"

#include "Platform/ProductModel.h"
#include "Platform/Settings.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kCannotRun = 2;

struct Options {
  std::string locale;
  std::string modulePath;
  std::string resources;
  std::uint64_t maxModelSize = qor::kDefaultMaxModelBytes;
  bool quiet = false;
  bool writeAnywhere = false;
  std::vector<std::string> journals;
  std::string model;
  std::string path;
  zundrel::MonkeyOptions monkey;
};

/// CLI check of a ':'-separated list of folders: empty when each one exists.
std::string ExistingFolders(std::string& list) {
  std::stringstream folders(list);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    std::error_code error;
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) return "Directory does not exist: " + folder;
  }
  return "";
}

void ApplySettings(const Options& options) {
  qor::PlatformSettings& settings = qor::Settings();
  settings.resourceDir =
      options.resources.empty() ? qor::DefaultResourceDir() : std::filesystem::path(options.resources);
  settings.modulePath =
      options.modulePath.empty() ? qor::DefaultModulePath() : std::filesystem::path(options.modulePath);
  settings.maxModelBytes = options.maxModelSize;
}

/// What each journal's sessions start from: the command line's locale, no switch overridden.
qor::SessionSettings StartSettings(const Options& options) {
  qor::SessionSettings settings;
  settings.locale = qor::ResolveLocale(options.locale);
  return settings;
}

/// Each journal in a fresh session; the worst status of all is the program's.
int Replay(const Options& options) {
  zundrel::Transcript transcript(std::cout, std::cerr, options.quiet);
  const bool several = options.journals.size() > 1;
  int passed = 0;
  int failed = 0;
  int status = 0;
  for (const std::string& file : options.journals) {
    if (several) transcript.Note("== " + file);
    zundrel::ParsedJournal journal = zundrel::ReadJournal(file);
    zundrel::JournalStatus outcome = zundrel::JournalStatus::NotRun;
    if (journal.Ok()) {
      zundrel::JournalRunner runner(file, transcript, StartSettings(options),
                                    options.writeAnywhere ? zundrel::WritePolicy::Anywhere
                                                          : zundrel::WritePolicy::InsideJournalFolder);
      outcome = runner.Run(journal);
    } else {
      transcript.Error(journal.error);
    }
    const int code = static_cast<int>(outcome);
    (code == 0 ? passed : failed) += 1;
    status = std::max(status, code);
    if (several) transcript.Note(file + (code == 0 ? ": passed" : code == 1 ? ": failed" : ": not run"));
  }
  transcript.Summary(passed, failed);
  return status;
}

/// Prints the whole model, or one parameter's state, as JSON.
int Show(const Options& options) {
  std::string error;
  std::unique_ptr<qor::Product> product = qor::Product::Load(options.model, error);
  if (!product) {
    std::cerr << error << '\n';
    return kCannotRun;
  }
  qor::Product::SetCurrent(product.get());
  int status = 0;
  if (options.path.empty()) {
    std::cout << product->ToText();
  } else if (!product->Find(options.path)) {
    std::cerr << options.model << ": nothing at '" << options.path << "'\n";
    status = kCannotRun;
  } else if (product->ShowParameter(options.path).empty()) {
    std::cerr << options.model << ": '" << options.path << "' is an object, not a parameter (show MODEL prints "
              << "the whole model)\n";
    status = kCannotRun;
  } else {
    nlohmann::ordered_json shown = nlohmann::ordered_json::parse(product->ShowParameter(options.path), nullptr, false);
    std::cout << (shown.is_discarded() ? product->ShowParameter(options.path) : shown.dump(2)) << '\n';
  }
  qor::Product::SetCurrent(nullptr);
  return status;
}

int Check(const Options& options) {
  std::string error;
  if (!qor::Product::Load(options.model, error)) {
    std::cerr << error << '\n';
    return kCannotRun;
  }
  std::cout << options.model << ": ok\n";
  return 0;
}

enum class Command { Replay, Show, Check, Monkey };

/// Runs the chosen command; memory running out anywhere ends it with a message, never an abort.
int RunCommand(const Options& options, Command command) {
  try {
    switch (command) {
    case Command::Replay:
      return Replay(options);
    case Command::Show:
      return Show(options);
    case Command::Monkey:
      return zundrel::RunMonkey(options.monkey, StartSettings(options), std::cout, std::cerr);
    case Command::Check:
      break;
    }
    return Check(options);
  } catch (const std::bad_alloc&) {
    std::cerr << "zundrel: not enough memory\n";
    return kCannotRun;
  }
}

} // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App app("Replays Zundrel journals headlessly, and shows or checks model files.", "zundrel");
  app.set_version_flag("--version", "zundrel " ZUNDREL_VERSION);
  app.add_option("--locale", options.locale, "Catalog locale: en, fr or keys (default: from LANG, else en)")
      ->check(CLI::IsMember({"en", "fr", "keys"}));
  app.add_option("--module-path", options.modulePath,
                 "Folders of module libraries (lib<Name>.so), separated by ':'; every module found is loaded, "
                 "with its catalogs and styles from beside its library")
      ->check(CLI::Validator(ExistingFolders, "DIR[:DIR...]"));
  app.add_option("--resources", options.resources, "Folder holding catalogs/ and styles/")
      ->check(CLI::ExistingDirectory);
  app.add_flag("--quiet", options.quiet, "Print only failures, errors and the summary");
  app.add_option("--max-model-size", options.maxModelSize,
                 "Largest model file loaded, in bytes or with a unit (4GB, 512MiB); 0 for no limit (default: 2GiB)")
      ->transform(CLI::AsSizeValue(true));
  app.require_subcommand(1);

  CLI::App* replay = app.add_subcommand("replay", "Run journals; exit 0 when every expectation held, 1 when one "
                                                  "did not, 2 when a journal or its model cannot be run");
  replay->add_option("journals", options.journals, "Journal files (.zjl)")->required();
  replay->add_flag("--write-anywhere", options.writeAnywhere,
                   "Let save lines write outside the journal's folder (never over the journal itself)");
  replay->fallthrough();
  CLI::App* show = app.add_subcommand("show", "Print a model, or one parameter's state, as JSON");
  show->add_option("model", options.model, "Model file (.zmodel.json)")->required();
  show->add_option("path", options.path, "Path of a parameter, such as Bracket/Length");
  show->fallthrough();
  CLI::App* check = app.add_subcommand("check", "Validate a model file");
  check->add_option("model", options.model, "Model file (.zmodel.json)")->required();
  check->fallthrough();
  CLI::App* monkey = app.add_subcommand("monkey", "Make random user events on the edit panel of every parameter "
                                                  "and check the session after each; exit 1 with the shortest "
                                                  "failing journal when a check fails");
  monkey->add_option("--seed", options.monkey.seed, "Seed of the random events")->capture_default_str();
  monkey->add_option("--events", options.monkey.events, "Number of user events")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  monkey->add_option("model", options.monkey.model, "Model file (default: the bracket sample)");
  monkey->fallthrough();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return code == 0 ? 0 : kCannotRun;
  }

  ApplySettings(options);
  const Command command = *replay   ? Command::Replay
                          : *show   ? Command::Show
                          : *monkey ? Command::Monkey
                                    : Command::Check;
  return RunCommand(options, command);
}
