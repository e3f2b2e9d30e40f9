// The zundrel program's command line, described once: the commands, their arguments and options
// and every text about them, which --help, `zundrel help COMMAND`, the manual page and the shell
// completions all show.
#pragma once

#include "CommandLineView.h"
#include "Monkey.h"
#include "ServeOptions.h"

#include "Platform/Settings.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zundrel {

/// Status of a program that cannot do what it was asked (a usage error, a file that cannot be read).
constexpr int kCannotRun = 2;

enum class Command {
  Replay,
  Show,
  Check,
  Monkey,
  Import,
  Export,
  History,
  Revert,
  Diff,
  Serve,
  Init,
  Version,
  Branch,
  Branches,
  Release,
  Obsolete,
  Merge,
  TableExport,
  TableImport
};

/// What the command line chose; parsing fills it.
struct Options {
  std::string locale;
  std::string modulePath;
  std::string resources;
  std::uint64_t maxModelSize = qor::kDefaultMaxModelBytes;
  bool quiet = false;
  bool writeAnywhere = false;
  /// export: write over an SQLite database all the same.
  bool force = false;
  bool strict = false;
  /// Where `replay --junit` writes its report; empty for none.
  std::string junit;
  std::vector<std::string> journals;
  std::string model;
  /// diff: the model compared with `model`, and whether the difference is printed as JSON.
  std::string otherModel;
  bool json = false;
  /// The models `check` validates, each reported.
  std::vector<std::string> models;
  std::string path;
  std::string author;
  std::string url;
  std::string file;
  /// table export: the columns written, in their order; empty for all.
  std::vector<std::string> columns;
  /// table import: the preview printed, nothing written.
  bool dryRun = false;
  std::int64_t revision = 0;
  /// version, branch: the name of the new version or branch; version: its message.
  std::string name;
  std::string message;
  /// merge: the line merged into ("" for the main line), and each --take as given (a side, then
  /// optionally PATH[:FIELD]).
  std::string into;
  std::vector<std::vector<std::string>> takes;
  MonkeyOptions monkey;
  web::ServeOptions serve;
};

/// The command line, bound to `options`. Words that name a folder, a file, a journal or a model
/// say so by their type name (DIR, FILE, JOURNAL, MODEL), which the completions follow.
class CommandLine {
public:
  explicit CommandLine(Options& options);
  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  /// Parses the program's arguments into the options. Answers the command to run; or, when the
  /// command line answered by itself (--help, --version, `help`, a usage error, all printed on
  /// `out` or `errors`), nothing, with `status` the program's status.
  std::optional<Command> Parse(int argc, const char* const* argv, std::ostream& out, std::ostream& errors, int& status);

  const CLI::App& App() const { return *_app; }
  static const ManualTexts& Manual();

private:
  using CommandMaker = std::function<CLI::App*(const char*, const char*, const std::string&, Command)>;
  /// The commands of branches, versions and merges.
  void AddLineCommands(Options& options, const CommandMaker& command);
  /// The command that `words` name ("table", "export"), among the program's; null when none does.
  const CLI::App* CommandNamed(const std::vector<std::string>& words) const;
  /// Writes the help of the command `words` name (all of the program's when none); false when no
  /// command has that name.
  bool WriteHelp(const std::vector<std::string>& words, std::ostream& out) const;

  std::unique_ptr<CLI::App> _app;
  std::vector<std::pair<CLI::App*, Command>> _commands;
  /// The commands that hold commands of their own (table).
  std::vector<CLI::App*> _groups;
  CLI::App* _help = nullptr;
  std::vector<std::string> _helpTopic;
};

} // namespace zundrel
