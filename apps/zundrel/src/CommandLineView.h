// A command line seen as plain data, for the tools that describe it elsewhere than in --help: the
// manual pages and the shell completions.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
} // namespace CLI

namespace zundrel {

/// An option, or a positional argument.
struct OptionView {
  /// "--strict", "-h": each name the option answers to; the argument's name for a positional.
  std::vector<std::string> names;
  /// What its value is (FILE, DIR, MODEL, N...); empty for a flag.
  std::string value;
  /// The only values it takes, when there is such a list.
  std::vector<std::string> choices;
  std::string defaultValue;
  std::string description;
  bool required = false;
  /// It takes several values (a positional that takes all the words left).
  bool repeated = false;
};

struct CommandView {
  std::string name;
  /// One line.
  std::string description;
  /// A paragraph after the options.
  std::string footer;
  std::vector<OptionView> options;
  std::vector<OptionView> positionals;
  /// The commands it holds, for a command that is a group of them (zundrel table export).
  std::vector<CommandView> commands;
};

/// A command as it is written after the program's name ("table export"), for those that list
/// every command one after the other.
struct NamedCommand {
  std::string name;
  const CommandView* command = nullptr;
};
/// Every command that runs, each group's commands in its place instead of the group.
std::vector<NamedCommand> RunnableCommands(const std::vector<CommandView>& commands);

struct ProgramView {
  std::string name;
  std::string description;
  std::vector<OptionView> options;
  /// The program's own arguments, when it has no commands.
  std::vector<OptionView> positionals;
  std::vector<CommandView> commands;
};

/// The texts of a program's manual that are no command's or option's.
struct ManualTexts {
  /// What the program is for, a paragraph.
  std::string description;
  /// What its exit statuses mean, a paragraph.
  std::string exitStatus;
  /// The environment variables it reads, one paragraph each.
  std::vector<std::string> environment;
};

/// What `app` and its subcommands offer, in the order they were defined; the help flags of the
/// subcommands are left out (the program's own is kept).
ProgramView ViewOf(const CLI::App& app);

} // namespace zundrel
