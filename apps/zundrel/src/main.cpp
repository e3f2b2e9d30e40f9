// zundrel: replays journals against the platform and the module, and shows or checks model files.
#include "CommandLine.h"
#include "DiffCommand.h"
#include "JournalRunner.h"
#include "LineCommands.h"
#include "MergeCommand.h"
#include "Monkey.h"
#include "Replay.h"
#include "RepositoryAccess.h"
#include "ServeCommand.h"
#include "StandardInput.h"
#include "StandardStreams.h"
#include "TableCommand.h"

#include "Platform/Formulas.h"
#include "Platform/ProductChanges.h"
#include "Platform/ProductModel.h"
#include "Platform/Repository.h"
#include "Platform/Settings.h"
#include "Platform/ShownText.h"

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

using zundrel::kCannotRun;
using zundrel::Options;

void ApplySettings(const Options& options) {
  // A reference to the platform's shared settings, so the assignments below take effect for the
  // whole process. An empty option falls back to the platform's default folder.
  qor::PlatformSettings& settings = qor::Settings();
  settings.resourceDir =
      options.resources.empty() ? qor::DefaultResourceDir() : std::filesystem::path(options.resources);
  settings.modulePath =
      options.modulePath.empty() ? qor::DefaultModulePath() : std::filesystem::path(options.modulePath);
  settings.maxModelBytes = options.maxModelSize;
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

/// Why --author is refused for these arguments ("" when it is not): on PostgreSQL the server records
/// the login as the author, and a name given would claim otherwise. A journal's own repository is
/// judged by the repository itself, which refuses every name but the login.
std::string AuthorRefusal(const std::string& author, const std::vector<std::string>& arguments) {
  if (author.empty()) return "";
  for (const std::string& argument : arguments) {
    if (!argument.starts_with("postgresql:") && !argument.starts_with("postgres:")) continue;
    return "zundrel: --author " + qor::EscapeControls(author) +
           " is refused: on PostgreSQL the author is the login that connects, never a name sent (connect as that "
           "login instead, postgresql://NAME@HOST/DATABASE)";
  }
  return "";
}

/// What each journal's sessions start from: the command line's locale, no switch overridden.
qor::SessionSettings StartSettings(const Options& options) {
  qor::SessionSettings settings;
  settings.locale = qor::ResolveLocale(options.locale);
  return settings;
}

int Replay(const Options& options) {
  zundrel::ReplayRequest request;
  request.journals = options.journals;
  request.settings = StartSettings(options);
  request.writes = options.writeAnywhere ? zundrel::WritePolicy::Anywhere : zundrel::WritePolicy::InsideJournalFolder;
  request.strictness = options.strict ? zundrel::Strictness::Strict : zundrel::Strictness::Lenient;
  request.author = options.author;
  request.junit = options.junit;
  request.maxInputBytes = options.maxModelSize;
  request.quiet = options.quiet;
  return zundrel::ReplayJournals(request, std::cout, std::cerr);
}

/// The author a server signs its SQLite sessions' revisions with (on PostgreSQL each browser's
/// login is the author).
std::string ServeAuthor(const Options& options) {
  return options.author.empty() ? qor::DefaultAuthor() : options.author;
}

/// A model file, or the model on standard input for '-' (within the size allowed for files).
std::unique_ptr<qor::Product> LoadModelFile(const std::string& file, std::string& error) {
  if (!zundrel::IsStandardInput(file)) return qor::Product::Load(file, error);
  const std::optional<std::string> text = zundrel::ReadStandardInput(qor::Settings().maxModelBytes, error);
  return text ? qor::Product::LoadFromText(*text, zundrel::kStandardInputName, error) : nullptr;
}

/// A model file, or a product of a repository when `model` is `URL#ROOT[@NAME|@N]` (relative
/// SQLite paths from the working folder).
std::unique_ptr<qor::Product> LoadModel(const std::string& model, std::string& error) {
  if (!qor::IsRepositoryUrl(model)) return LoadModelFile(model, error);
  std::optional<zundrel::OpenedProduct> opened =
      zundrel::OpenProductAddress(model, qor::Repository::OpenMode::Existing, error);
  if (!opened) return nullptr;
  std::unique_ptr<qor::RepositoryProduct> hold;
  return opened->repository->Load(opened->address, hold, error);
}

/// The state of a model file, or of what `URL#ROOT[@NAME|@N]` names, read from the repository's
/// rows without loading a product.
std::optional<qor::ProductState> LoadState(const std::string& model, std::string& error) {
  if (!qor::IsRepositoryUrl(model)) {
    std::unique_ptr<qor::Product> product = LoadModelFile(model, error);
    return product ? std::optional<qor::ProductState>(qor::StateOf(*product)) : std::nullopt;
  }
  std::optional<zundrel::OpenedProduct> opened =
      zundrel::OpenProductAddress(model, qor::Repository::OpenMode::Existing, error);
  return opened ? opened->repository->ReadState(opened->address, error) : std::nullopt;
}

using zundrel::OpenRepository;

int Import(const Options& options) {
  std::string error;
  std::unique_ptr<qor::Product> product = LoadModelFile(options.file, error);
  std::shared_ptr<qor::Repository> repository =
      product ? OpenRepository(options.url, qor::Repository::OpenMode::Create, nullptr, error) : nullptr;
  if (!repository || !repository->Import(*product, options.author, error)) {
    std::cerr << error << '\n';
    return kCannotRun;
  }
  const std::string root = product->PathOf(product->GetRoot());
  std::cout << repository->Shown() << "#" << qor::EscapeControls(root) << ": imported as revision 1\n";
  return 0;
}

int Export(const Options& options) {
  std::string error;
  // Held open while the file is written: a save never replaces the repository it reads from.
  std::optional<zundrel::OpenedProduct> opened =
      zundrel::OpenProductAddress(options.url, qor::Repository::OpenMode::Existing, error);
  std::unique_ptr<qor::RepositoryProduct> hold;
  std::unique_ptr<qor::Product> product = opened ? opened->repository->Load(opened->address, hold, error) : nullptr;
  if (product && zundrel::IsStandardInput(options.file)) {
    product->WriteText(std::cout);
    return 0;
  }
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
  // An explicit #ROOT beats the fallback, and the repository is asked for its roots only when both
  // are empty.
  if (!named.empty()) return named;
  if (!fallback.empty()) return fallback;
  const std::vector<std::string> roots = repository.Roots(error);
  if (roots.size() == 1) return roots.front();
  // An error already set by Roots is kept; otherwise the message tells no product from several.
  // The caller recognises failure by the empty result.
  if (error.empty())
    error = repository.Shown() + (roots.empty() ? ": holds no product" : ": holds several products; write URL#ROOT");
  return "";
}

/// The product a command names, `URL#ROOT[@NAME]` or a repository's only product, as an address.
std::optional<qor::ProductAddress> ChosenProduct(qor::Repository& repository,
                                                 const std::optional<qor::ProductAddress>& named,
                                                 const std::string& fallback, std::string& error) {
  if (named) return named;
  qor::ProductAddress address{repository.Address(), ChooseRoot(repository, "", fallback, error), "", 0};
  return address.root.empty() ? std::nullopt : std::optional<qor::ProductAddress>(address);
}

/// "  from branch trial: revision 9, bob at ..." for a change that a merge brought in.
std::string MergedFrom(const qor::ParameterRevision& entry) {
  using qor::EscapeControls;
  if (!entry.from) return "";
  return "  from " +
         (entry.from->line.empty() ? std::string("the main line") : "branch " + EscapeControls(entry.from->line)) +
         ": revision " + std::to_string(entry.from->number) + ", " + EscapeControls(entry.from->author) + " at " +
         EscapeControls(entry.from->time);
}

int History(const Options& options) {
  std::string error;
  std::optional<qor::ProductAddress> named;
  std::shared_ptr<qor::Repository> repository =
      OpenRepository(options.url, qor::Repository::OpenMode::Existing, &named, error);
  const std::optional<qor::ProductAddress> product =
      repository ? ChosenProduct(*repository, named, options.path.substr(0, options.path.find('/')), error)
                 : std::nullopt;
  std::vector<qor::ParameterRevision> history;
  if (product) history = repository->History(*product, options.path, error);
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
              << EscapeControls(entry.revision.author) << "  " << EscapeControls(entry.revision.command)
              << (entry.cause.empty() ? "" : ", ") << EscapeControls(entry.cause) << MergedFrom(entry) << '\n';
    for (const qor::FieldChange& field : entry.fields)
      std::cout << "  " << EscapeControls(field.field) << ": " << EscapeControls(field.before) << " \u2192 "
                << EscapeControls(field.after) << '\n';
  }
  return 0;
}

int Revert(const Options& options) {
  std::string error;
  std::optional<qor::ProductAddress> named;
  std::shared_ptr<qor::Repository> repository =
      OpenRepository(options.url, qor::Repository::OpenMode::Existing, &named, error);
  const std::optional<qor::ProductAddress> product =
      repository ? ChosenProduct(*repository, named, "", error) : std::nullopt;
  if (!product) {
    std::cerr << error << '\n';
    return kCannotRun;
  }
  const qor::CommitOutcome outcome = repository->Revert(*product, options.revision, options.author);
  if (!outcome.Committed()) {
    std::cerr << outcome.message << '\n';
    return zundrel::StatusOf(outcome);
  }
  std::cout << qor::EscapeControls(qor::ShownAddress(*product)) << ": revision " << options.revision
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
    product->WriteText(std::cout);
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

/// One line for a formula that is stale or marked: what it is, where, the formula, and the numbers
/// or the message. What the model holds is printed with its control characters escaped.
std::string ProblemLine(const qor::FormulaReport& problem) {
  using qor::EscapeControls;
  std::string line = "  " + problem.state + ": ";
  if (problem.state == "stale") {
    line += EscapeControls(problem.path) + ": formula \"" + EscapeControls(problem.formula) + "\": stored " +
            EscapeControls(problem.stored) + ", computed " + EscapeControls(problem.computed);
  } else {
    line += EscapeControls(problem.message) + " (stored " + EscapeControls(problem.stored) + ")";
  }
  return line;
}

/// Each model on its own: one that cannot be loaded does not keep the others from being checked.
/// A model whose formulas are stale or marked is listed and makes the status 1.
int Check(const Options& options) {
  int status = 0;
  for (const std::string& model : options.models) {
    std::string error;
    const std::unique_ptr<qor::Product> product = LoadModel(model, error);
    if (!product) {
      std::cerr << error << '\n';
      status = kCannotRun;
      continue;
    }
    const std::string shown = zundrel::IsStandardInput(model) ? zundrel::kStandardInputName : qor::MaskPassword(model);
    const std::vector<qor::FormulaReport> problems = qor::FormulaProblems(*product);
    if (problems.empty()) {
      std::cout << shown << ": ok\n";
      continue;
    }
    const std::size_t count = problems.size();
    std::cout << shown << ": " << count << (count == 1 ? " formula" : " formulas") << " to look at\n";
    for (const qor::FormulaReport& problem : problems)
      std::cout << ProblemLine(problem) << '\n';
    if (status == 0) status = 1;
  }
  return status;
}

zundrel::TableRequest TableRequestOf(const Options& options) {
  zundrel::TableRequest request;
  request.model = options.model;
  request.file = options.file;
  request.columns = options.columns;
  request.dryRun = options.dryRun;
  request.quiet = options.quiet;
  request.settings = StartSettings(options);
  request.author = options.author;
  request.maxInputBytes = options.maxModelSize;
  return request;
}

/// Runs the chosen command; memory running out anywhere ends it with a message, never an abort.
int RunCommand(const Options& options, zundrel::Command command) {
  try {
    switch (command) {
    case zundrel::Command::Replay:
      return Replay(options);
    case zundrel::Command::Show:
      return Show(options);
    case zundrel::Command::Monkey:
      return zundrel::RunMonkey(options.monkey, StartSettings(options), std::cout, std::cerr);
    case zundrel::Command::Import:
      return Import(options);
    case zundrel::Command::Export:
      return Export(options);
    case zundrel::Command::History:
      return History(options);
    case zundrel::Command::Revert:
      return Revert(options);
    case zundrel::Command::Diff:
      return zundrel::RunDiff(options.model, options.otherModel, options.path, options.json, LoadState);
    case zundrel::Command::Serve:
      return zundrel::web::RunServe(options.serve, ServeAuthor(options), options.locale);
    case zundrel::Command::Init:
      return zundrel::RunInit(options, std::cout, std::cerr);
    case zundrel::Command::Version:
      return zundrel::RunVersion(options, std::cout, std::cerr);
    case zundrel::Command::Branch:
      return zundrel::RunBranch(options, std::cout, std::cerr);
    case zundrel::Command::Branches:
      return zundrel::RunBranches(options, std::cout, std::cerr);
    case zundrel::Command::Release:
      return zundrel::RunMoveVersion(options, qor::VersionState::Released, std::cout, std::cerr);
    case zundrel::Command::Obsolete:
      return zundrel::RunMoveVersion(options, qor::VersionState::Obsolete, std::cout, std::cerr);
    case zundrel::Command::Merge:
      return zundrel::RunMerge(options, std::cout, std::cerr);
    case zundrel::Command::TableExport:
      return zundrel::RunTableExport(TableRequestOf(options), std::cout, std::cerr);
    case zundrel::Command::TableImport:
      return zundrel::RunTableImport(TableRequestOf(options), std::cout, std::cerr);
    case zundrel::Command::Check:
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
  zundrel::CheckStandardStreamsAtExit("zundrel", kCannotRun);
  Options options;
  zundrel::CommandLine commandLine(options);
  int status = 0;
  const std::optional<zundrel::Command> command = commandLine.Parse(argc, argv, std::cout, std::cerr, status);
  if (!command) return status;
  std::vector<std::string> arguments{options.url, options.model, options.otherModel, options.serve.url};
  arguments.insert(arguments.end(), options.models.begin(), options.models.end());
  WarnOfPasswords(arguments);
  if (const std::string refusal = AuthorRefusal(options.author, arguments); !refusal.empty()) {
    std::cerr << refusal << '\n';
    return kCannotRun;
  }
  ApplySettings(options);
  return RunCommand(options, *command);
}
