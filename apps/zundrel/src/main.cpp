// zundrel: replays journals against the platform and the module, and shows or checks model files.
#include "JournalRunner.h"
#include "JournalSyntax.h"
#include "Monkey.h"
#include "Transcript.h"

#include "Platform/ProductChanges.h"
#include "Platform/ProductModel.h"
#include "Platform/Repository.h"
#include "Platform/Settings.h"
#include "Platform/ShownText.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <limits>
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
  bool force = false;
  std::vector<std::string> journals;
  std::string model;
  std::string path;
  std::string author;
  std::string url;
  std::string file;
  std::int64_t revision = 0;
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

/// The largest size a file can have (off_t): the top of --max-model-size's range.
constexpr std::uint64_t kLargestSize = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

/// Reads a size in bytes, with a unit or without (4GB, 512MiB, 1000); false when it is none or
/// lies outside 0 to kLargestSize.
bool ReadSize(const std::string& text, std::uint64_t& bytes) {
  std::size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
    ++digits;
  if (digits == 0) return false;
  std::string unit;
  for (std::size_t at = digits; at < text.size(); ++at)
    if (text[at] != ' ') unit += static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
  static const std::pair<const char*, unsigned> kUnits[] = {{"", 0},  {"b", 0}, {"k", 1}, {"m", 2},
                                                            {"g", 3}, {"t", 4}, {"p", 5}, {"e", 6}};
  unsigned __int128 factor = 0;
  for (const auto& [letter, power] : kUnits) {
    const std::string name = letter;
    unsigned base = 0;
    if (unit == name || (power > 0 && unit == name + "b")) base = 1000;
    if (power > 0 && unit == name + "ib") base = 1024;
    if (base == 0) continue;
    factor = 1;
    for (unsigned i = 0; i < power; ++i)
      factor *= base;
  }
  if (factor == 0) return false;
  unsigned __int128 number = 0;
  for (std::size_t at = 0; at < digits; ++at) {
    number = number * 10 + static_cast<unsigned>(text[at] - '0');
    if (number > kLargestSize) return false;
  }
  number *= factor;
  if (number > kLargestSize) return false;
  bytes = static_cast<std::uint64_t>(number);
  return true;
}

/// CLI check and transform of --max-model-size: the size in bytes, or why it is refused.
std::string SizeInRange(std::string& text) {
  std::uint64_t bytes = 0;
  if (!ReadSize(text, bytes))
    return "'" + qor::EscapeControls(text) + "' is no size from 0 (no limit) to " + std::to_string(kLargestSize) +
           " bytes (8 EiB); write a whole number of bytes, or one with a unit such as 4GB or 512MiB";
  text = std::to_string(bytes);
  return "";
}

/// CLI check of a revision number: a whole number from 1 to the largest revision a store keeps.
std::string RevisionInRange(const std::string& text) {
  std::int64_t number = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (failure == std::errc() && end == text.data() + text.size() && number >= 1) return "";
  return "'" + qor::EscapeControls(text) + "' is no revision: write a whole number from 1 to " +
         std::to_string(std::numeric_limits<std::int64_t>::max());
}

/// CLI check of --author.
std::string AcceptableAuthor(const std::string& author) {
  return qor::AuthorProblem(author);
}

/// A password on the command line shows to every user of the machine in the process list.
void WarnOfPasswords(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (!qor::HoldsPassword(argument)) continue;
    std::cerr << "zundrel: warning: the password in " << qor::MaskPassword(argument)
              << " shows in the process list to every user of this machine; set PGPASSWORD or write it in "
                 "~/.pgpass instead\n";
  }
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
      runner.SetAuthor(options.author);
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

std::string Author(const Options& options) {
  return options.author.empty() ? qor::DefaultAuthor() : options.author;
}

/// A model file, or a product of a repository when `model` is `URL#ROOT` (relative SQLite paths
/// from the working folder).
std::unique_ptr<qor::Product> LoadModel(const std::string& model, std::string& error) {
  if (!qor::IsRepositoryUrl(model)) return qor::Product::Load(model, error);
  std::optional<qor::ProductAddress> address = qor::ParseProductUrl(model, ".", error);
  if (!address) return nullptr;
  std::shared_ptr<qor::Repository> repository =
      qor::Repository::Open(address->repository, qor::Repository::OpenMode::Existing, error);
  if (!repository) return nullptr;
  std::unique_ptr<qor::RepositoryProduct> hold;
  return repository->Load(address->root, hold, error);
}

/// The repository of `url` (URL, or URL#ROOT whose root goes to `root`).
std::shared_ptr<qor::Repository> OpenRepository(const std::string& url, qor::Repository::OpenMode mode,
                                                std::string* root, std::string& error) {
  if (url.find('#') == std::string::npos) {
    std::optional<qor::RepositoryAddress> address = qor::ParseRepositoryUrl(url, ".", error);
    return address ? qor::Repository::Open(*address, mode, error) : nullptr;
  }
  // Read as a product's address is, so that a '#' is judged where it stands.
  std::optional<qor::ProductAddress> address = qor::ParseProductUrl(url, ".", error);
  if (!address) return nullptr;
  if (root) *root = address->root;
  return qor::Repository::Open(address->repository, mode, error);
}

int Import(const Options& options) {
  std::string error;
  std::unique_ptr<qor::Product> product = qor::Product::Load(options.file, error);
  std::shared_ptr<qor::Repository> repository =
      product ? OpenRepository(options.url, qor::Repository::OpenMode::Create, nullptr, error) : nullptr;
  if (!repository || !repository->Import(*product, Author(options), error)) {
    std::cerr << error << '\n';
    return kCannotRun;
  }
  const std::string root = product->PathOf(product->GetRoot());
  std::cout << repository->Shown() << "#" << qor::EscapeControls(root) << ": imported as revision 1\n";
  return 0;
}

int Export(const Options& options) {
  std::string error;
  std::optional<qor::ProductAddress> address = qor::ParseProductUrl(options.url, ".", error);
  // Held open while the file is written: a save never replaces the repository it reads from.
  std::shared_ptr<qor::Repository> repository =
      address ? qor::Repository::Open(address->repository, qor::Repository::OpenMode::Existing, error) : nullptr;
  std::unique_ptr<qor::RepositoryProduct> hold;
  std::unique_ptr<qor::Product> product = repository ? repository->Load(address->root, hold, error) : nullptr;
  qor::SaveOptions saving;
  saving.replaceDatabase = options.force;
  if (!product || !product->Save(options.file, error, nullptr, saving)) {
    if (!options.force && error.find("which a save replaces only when forced") != std::string::npos)
      error += " (zundrel export --force replaces it)";
    std::cerr << error << '\n';
    return kCannotRun;
  }
  return 0;
}

/// The product a command names: the root of `url`'s `#ROOT`, else `fallback`, else the only
/// product of the repository.
std::string ChooseRoot(qor::Repository& repository, const std::string& named, const std::string& fallback,
                       std::string& error) {
  if (!named.empty()) return named;
  if (!fallback.empty()) return fallback;
  const std::vector<std::string> roots = repository.Roots(error);
  if (roots.size() == 1) return roots.front();
  if (error.empty())
    error = repository.Shown() + (roots.empty() ? ": holds no product" : ": holds several products; write URL#ROOT");
  return "";
}

int History(const Options& options) {
  std::string error;
  std::string named;
  std::shared_ptr<qor::Repository> repository =
      OpenRepository(options.url, qor::Repository::OpenMode::Existing, &named, error);
  const std::string root =
      repository ? ChooseRoot(*repository, named, options.path.substr(0, options.path.find('/')), error) : "";
  std::vector<qor::ParameterRevision> history;
  if (!root.empty()) history = repository->History(root, options.path, error);
  if (!error.empty()) {
    std::cerr << error << '\n';
    return kCannotRun;
  }
  // What the repository holds is printed with its control characters escaped: a stored text cannot
  // pass for a line of the history.
  using qor::EscapeControls;
  if (history.empty()) std::cout << EscapeControls(options.path) << ": no revision changed it since the import\n";
  for (const qor::ParameterRevision& entry : history) {
    std::cout << "revision " << entry.revision.number << "  " << EscapeControls(entry.revision.time) << "  "
              << EscapeControls(entry.revision.author) << "  " << EscapeControls(entry.revision.command) << '\n';
    for (const qor::FieldChange& field : entry.fields)
      std::cout << "  " << EscapeControls(field.field) << ": " << EscapeControls(field.before) << " \u2192 "
                << EscapeControls(field.after) << '\n';
  }
  return 0;
}

int Revert(const Options& options) {
  std::string error;
  std::string named;
  std::shared_ptr<qor::Repository> repository =
      OpenRepository(options.url, qor::Repository::OpenMode::Existing, &named, error);
  const std::string root = repository ? ChooseRoot(*repository, named, "", error) : "";
  if (root.empty()) {
    std::cerr << error << '\n';
    return kCannotRun;
  }
  const qor::CommitOutcome outcome = repository->Revert(root, options.revision, Author(options));
  if (!outcome.Committed()) {
    std::cerr << outcome.message << '\n';
    return outcome.result == qor::CommitOutcome::Result::Refused ? 1 : kCannotRun;
  }
  std::cout << repository->Shown() << "#" << qor::EscapeControls(root) << ": revision " << options.revision
            << " reverted as revision " << outcome.revision << '\n';
  return 0;
}

/// Prints the whole model, or one parameter's state, as JSON.
int Show(const Options& options) {
  std::string error;
  std::unique_ptr<qor::Product> product = LoadModel(options.model, error);
  if (!product) {
    std::cerr << error << '\n';
    return kCannotRun;
  }
  qor::Product::SetCurrent(product.get());
  int status = 0;
  if (options.path.empty()) {
    std::cout << product->ToText();
  } else if (!product->Find(options.path)) {
    std::cerr << qor::MaskPassword(options.model) << ": nothing at '" << options.path << "'\n";
    status = kCannotRun;
  } else if (product->ShowParameter(options.path).empty()) {
    std::cerr << qor::MaskPassword(options.model) << ": '" << options.path
              << "' is an object, not a parameter (show MODEL prints "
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
  if (!LoadModel(options.model, error)) {
    std::cerr << error << '\n';
    return kCannotRun;
  }
  std::cout << qor::MaskPassword(options.model) << ": ok\n";
  return 0;
}

enum class Command { Replay, Show, Check, Monkey, Import, Export, History, Revert };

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
    case Command::Import:
      return Import(options);
    case Command::Export:
      return Export(options);
    case Command::History:
      return History(options);
    case Command::Revert:
      return Revert(options);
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
      ->transform(CLI::Validator(SizeInRange, "SIZE"));
  app.add_option("--author", options.author,
                 "Author of the revisions committed to a repository (default: the user name); no control "
                 "characters")
      ->check(CLI::Validator(AcceptableAuthor, "NAME"));
  app.require_subcommand(1);

  CLI::App* replay = app.add_subcommand("replay", "Run journals; exit 0 when every expectation held, 1 when one "
                                                  "did not, 2 when a journal or its model cannot be run");
  replay->add_option("journals", options.journals, "Journal files (.zjl)")->required();
  replay->add_flag("--write-anywhere", options.writeAnywhere,
                   "Let save lines write outside the journal's folder (never over the journal itself)");
  replay->fallthrough();
  CLI::App* show = app.add_subcommand("show", "Print a model, or one parameter's state, as JSON");
  show->add_option("model", options.model, "Model file (.zmodel.json), or URL#ROOT of a repository")->required();
  show->add_option("path", options.path, "Path of a parameter, such as Bracket/Length");
  show->fallthrough();
  CLI::App* check = app.add_subcommand("check", "Validate a model file");
  check->add_option("model", options.model, "Model file (.zmodel.json), or URL#ROOT of a repository")->required();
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
  CLI::App* import = app.add_subcommand("import", "Put a model file in a repository as a new product (revision 1)");
  import->add_option("file", options.file, "Model file (.zmodel.json)")->required();
  import->add_option("url", options.url, "Repository: sqlite:PATH (made when missing) or postgresql://...")->required();
  import->fallthrough();
  CLI::App* exportCommand = app.add_subcommand("export", "Write a product of a repository as a model file");
  exportCommand->add_option("url", options.url, "URL#ROOT of the product")->required();
  exportCommand->add_option("file", options.file, "Model file written (atomically)")->required();
  exportCommand->add_flag("--force", options.force,
                          "Write over an SQLite database all the same (never over the repository read from)");
  exportCommand->fallthrough();
  CLI::App* history = app.add_subcommand("history", "List the revisions that changed a parameter, field by field");
  history->add_option("url", options.url, "Repository URL (or URL#ROOT)")->required();
  history->add_option("path", options.path, "Path of the parameter, such as Bracket/Length")->required();
  history->fallthrough();
  CLI::App* revert = app.add_subcommand("revert", "Apply the inverse of a revision as a new revision; exit 1 when "
                                                  "what it changed has changed again since");
  revert->add_option("url", options.url, "Repository URL (or URL#ROOT)")->required();
  revert->add_option("revision", options.revision, "Number of the revision")
      ->required()
      ->check(CLI::Validator(RevisionInRange, "N"));
  revert->fallthrough();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return code == 0 ? 0 : kCannotRun;
  }

  WarnOfPasswords({options.url, options.model});
  ApplySettings(options);
  const Command command = *replay          ? Command::Replay
                          : *show          ? Command::Show
                          : *monkey        ? Command::Monkey
                          : *import        ? Command::Import
                          : *exportCommand ? Command::Export
                          : *history       ? Command::History
                          : *revert        ? Command::Revert
                                           : Command::Check;
  return RunCommand(options, command);
}
