// The command line seen as plain data, for the tools that describe it elsewhere than in --help:
// the manual page and the shell completions.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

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
};

struct ProgramView {
  std::string name;
  std::string description;
  std::vector<OptionView> options;
  std::vector<CommandView> commands;
};

/// What `app` and its subcommands offer, in the order they were defined; the help flags of the
/// subcommands are left out (the program's own is kept).
ProgramView ViewOf(const CLI::App& app);

} // namespace zundrel
