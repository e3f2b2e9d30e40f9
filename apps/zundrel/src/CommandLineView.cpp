// Reads a CLI11 application's options and subcommands into plain data.
#include "CommandLineView.h"

#include <CLI/CLI.hpp>

#include <sstream>

namespace zundrel {
namespace {

// Copies a CLI11 application into plain structures by walking its tree of subcommands. The
// program's ViewOf gathers its own options through AddOptions, then CommandsOf recurses into each
// subcommand, and this function converts one option at a time. RunnableCommands works afterwards
// on the copied tree, flattening it into full command names.
OptionView ViewOf(const CLI::Option& option) {
  OptionView view;
  if (option.get_positional()) view.names.push_back(option.get_name(true, false));
  for (const std::string& name : option.get_snames())
    view.names.push_back("-" + name);
  for (const std::string& name : option.get_lnames())
    view.names.push_back("--" + name);
  // A flag expects no value, so its `value` and `choices` stay empty.
  if (option.get_expected_max() > 0) {
    // CLI11 writes a list of choices after the type name: "NAME:{en,fr,keys}".
    const std::string type = option.get_type_name();
    // For "NAME:{en,fr,keys}", `open` is 4: the value is "NAME" and the list is the 10 characters
    // from index 6. Without ":{", `open` is npos and substr keeps the whole type name.
    const std::size_t open = type.find(":{");
    view.value = type.substr(0, open);
    if (open != std::string::npos && type.back() == '}') {
      std::stringstream list(type.substr(open + 2, type.size() - open - 3));
      std::string choice;
      while (std::getline(list, choice, ','))
        view.choices.push_back(choice);
    }
  }
  view.defaultValue = option.get_default_str();
  view.description = option.get_description();
  view.required = option.get_required();
  // CLI11 marks an unlimited count with this maximum, so an option taking exactly two values is
  // not `repeated`.
  view.repeated = option.get_expected_max() >= CLI::detail::expected_max_vector_size;
  return view;
}

void AddOptions(const CLI::App& app, bool withHelp, std::vector<OptionView>& options,
                std::vector<OptionView>& positionals) {
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_group().empty()) continue; // hidden
    if (!withHelp && option == app.get_help_ptr()) continue;
    (option->get_positional() ? positionals : options).push_back(ViewOf(*option));
  }
}

std::vector<CommandView> CommandsOf(const CLI::App& app) {
  std::vector<CommandView> commands;
  // The empty filter makes CLI11 return every subcommand defined; the overload without arguments
  // returns only those parsed.
  for (const CLI::App* sub : app.get_subcommands({})) {
    CommandView command;
    command.name = sub->get_name();
    command.description = sub->get_description();
    command.footer = sub->get_footer();
    AddOptions(*sub, false, command.options, command.positionals);
    command.commands = CommandsOf(*sub);
    commands.push_back(std::move(command));
  }
  return commands;
}

void AddRunnable(const std::vector<CommandView>& commands, const std::string& prefix,
                 std::vector<NamedCommand>& runnable) {
  for (const CommandView& command : commands) {
    const std::string name = prefix.empty() ? command.name : prefix + " " + command.name;
    if (command.commands.empty()) {
      // The pointer leads into the caller's vector, which must outlive the result and stay
      // unmodified.
      runnable.push_back(NamedCommand{name, &command});
      continue;
    }
    // A group is not listed itself; its name becomes the prefix, so "export" under "table" gives
    // "table export".
    AddRunnable(command.commands, name, runnable);
  }
}

} // namespace

std::vector<NamedCommand> RunnableCommands(const std::vector<CommandView>& commands) {
  std::vector<NamedCommand> runnable;
  AddRunnable(commands, "", runnable);
  return runnable;
}

ProgramView ViewOf(const CLI::App& app) {
  ProgramView program;
  program.name = app.get_name();
  program.description = app.get_description();
  AddOptions(app, true, program.options, program.positionals);
  program.commands = CommandsOf(app);
  return program;
}

} // namespace zundrel
