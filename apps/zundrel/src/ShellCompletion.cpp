// Writes the completion scripts: one table of the command line, turned into each shell's terms.
#include "ShellCompletion.h"

#include <sstream>

namespace zundrel {
namespace {

// Turns my-tool into _my_tool. Only hyphens are replaced.
std::string FunctionName(const ProgramView& program) {
  std::string name = "_" + program.name;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

/// `text` inside single quotes of either shell.
std::string SingleQuoted(const std::string& text) {
  // A single quote cannot be escaped inside single quotes, so each one closes the string, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The shells split the result at spaces again, so a word must not hold a space itself.
std::string Joined(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words)
    joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

std::vector<std::string> CommandNames(const std::vector<CommandView>& commands) {
  std::vector<std::string> names;
  for (const CommandView& command : commands)
    names.push_back(command.name);
  return names;
}

// Gives the top level only: the commands inside a group are not among them.
std::vector<std::string> CommandNames(const ProgramView& program) {
  return CommandNames(program.commands);
}

/// The files a value of kind FILE.csv names: "*.csv"; "" for any other kind.
std::string FileEnding(const std::string& value) {
  if (value.rfind("FILE.", 0) != 0) return std::string();
  // Appended rather than added: GCC's -O3 -Wrestrict misreads `"*" + value.substr(4)`.
  std::string ending = "*";
  // Copies from index 4, the dot, so that FILE.csv gives the star followed by .csv.
  ending.append(value, 4);
  return ending;
}

/// The bash words that complete a value of kind `value`, with `choices` when it has them.
std::string BashValueWords(const OptionView& option, const ProgramView& program) {
  // Fixed choices win over the kind of the value. The calls returned here rely on the helper
  // functions that BashCompletion writes at the top of the script. An empty result means there is
  // nothing to offer, and callers write a colon, the shell's no-op, in its place. A new kind of
  // value needs a case in ZshAction too.
  if (!option.choices.empty()) return "_zundrel_words " + SingleQuoted(Joined(option.choices));
  const std::string& value = option.value;
  // Only the start is compared, so that a list such as DIR[:DIR...] is completed as folders too.
  if (value.rfind("DIR", 0) == 0) return "_zundrel_folders";
  if (value == "JOURNAL") return "_zundrel_files '*.zjl'";
  if (value == "MODEL") return "_zundrel_files '*.zmodel.json'";
  if (value == "FILE") return "_zundrel_files '*'";
  if (!FileEnding(value).empty()) return "_zundrel_files " + SingleQuoted(FileEnding(value));
  if (value == "COMMAND") return "_zundrel_words " + SingleQuoted(Joined(CommandNames(program)));
  return "";
}

// Every spelling of an option becomes a word of its own, so a short and a long name are both
// offered.
std::vector<std::string> OptionNames(const std::vector<OptionView>& options) {
  std::vector<std::string> names;
  for (const OptionView& option : options)
    names.insert(names.end(), option.names.begin(), option.names.end());
  return names;
}

// In an _arguments entry the description stands between square brackets, and a closing one within
// the text would end it early. Round brackets take their place.
std::string ZshDescription(const std::string& text) {
  std::string described;
  for (char c : text) {
    if (c == '[') {
      described += '(';
    } else if (c == ']') {
      described += ')';
    } else {
      described += c;
    }
  }
  return described;
}

/// The value's name as zsh shows it above the matches: colons end the field, so "DIR[:DIR...]" is
/// shown as DIR.
std::string ZshMessage(const OptionView& option) {
  return option.value.substr(0, option.value.find_first_of("[:"));
}

/// A list of words as zsh's choice action: "(a b c)". Appended piece by piece, so that GCC 12 at -O3
/// sees no overlapping copy in a literal joined to a temporary.
std::string ZshChoices(const std::vector<std::string>& words) {
  std::string action = "(";
  action += Joined(words);
  action += ')';
  return action;
}

// Tests the kinds in the same order as BashValueWords, and the two should stay in step. The single
// space for an unknown kind is an action of its own in zsh: the message is shown, with no matches.
std::string ZshAction(const OptionView& option, const ProgramView& program) {
  if (!option.choices.empty()) return ZshChoices(option.choices);
  const std::string& value = option.value;
  if (value.rfind("DIR", 0) == 0) return "_directories";
  if (value == "JOURNAL") return "_files -g \"*.zjl\"";
  if (value == "MODEL") return "_files -g \"*.zmodel.json\"";
  if (value == "FILE") return "_files";
  if (!FileEnding(value).empty()) return "_files -g \"" + FileEnding(value) + "\"";
  if (value == "COMMAND") return ZshChoices(CommandNames(program));
  return " ";
}

/// The _arguments entry of each option: its names as alternatives, its description and
/// the completion of its value.
void ZshOptionSpecs(std::ostringstream& out, const std::vector<OptionView>& options, const ProgramView& program) {
  // Names -o and --out with value FILE and description Output give '(-o
  // --out)'{-o=,--out=}'[Output]:FILE:_files'. Each entry ends in a backslash, so the caller must
  // write a further line of the same shell command after the last one.
  for (const OptionView& option : options) {
    std::string description = "[";
    description += ZshDescription(option.description);
    description += ']';
    std::string value;
    if (!option.value.empty()) {
      value += ':';
      value += ZshMessage(option);
      value += ':';
      value += ZshAction(option, program);
    }
    // The equals sign tells _arguments that the value may follow in the same word after = or as
    // the next word.
    const std::string suffix = option.value.empty() ? "" : "=";
    if (option.names.size() > 1) {
      // The braces must stay outside the quotes: zsh expands them into one entry for each name,
      // all with the same exclusions and description.
      std::string names = "{";
      for (const std::string& name : option.names) {
        if (names.size() > 1) names += ',';
        names += name;
        names += suffix;
      }
      names += '}';
      // The list in round brackets stops zsh from offering one spelling when another is already on
      // the line.
      std::string exclusive = "(";
      exclusive += Joined(option.names);
      exclusive += ')';
      out << "    " << SingleQuoted(exclusive) << names << SingleQuoted(description + value) << " \\\n";
      continue;
    }
    std::string single = option.names.front();
    single += suffix;
    single += description;
    single += value;
    out << "    " << SingleQuoted(single) << " \\\n";
  }
}

void ZshPositionalSpecs(std::ostringstream& out, const std::vector<OptionView>& positionals,
                        const ProgramView& program) {
  // Positions count from 1 here, as _arguments wants them, while the bash script counts from 0.
  // MODEL followed by a repeated JOURNAL gives the entries 1 and *, and the star uses up no
  // number.
  int position = 1;
  for (const OptionView& positional : positionals) {
    const std::string where = positional.repeated ? "*" : std::to_string(position++);
    out << "    " << SingleQuoted(where + ":" + ZshMessage(positional) + ":" + ZshAction(positional, program))
        << " \\\n";
  }
}

} // namespace

// The script written here first finds the command on the line, then completes an option's value if
// the word before calls for one, and only then looks at the command's own options and arguments.
std::string BashCompletion(const ProgramView& program) {
  std::ostringstream out;
  const std::string function = FunctionName(program);
  // The helpers read cur and start without being given them: bash lets a called function see its
  // caller's locals. In _zundrel_files the exclamation mark makes -X drop the files that do not
  // match, and folders are added apart so that a person can descend into them. IFS is a newline
  // there, so names with spaces stay whole.
  out << "# bash completion for " << program.name << "                    -*- shell-script -*-\n"
      << "# Made at build time from the program's own description of its command line.\n\n"
      << "_zundrel_words() { COMPREPLY+=($(compgen -W \"$1\" -- \"$cur\")); }\n"
      << "_zundrel_folders() { compopt -o filenames 2>/dev/null; COMPREPLY+=($(compgen -d -- \"$cur\")); }\n"
      << "_zundrel_files() {\n"
      << "  compopt -o filenames 2>/dev/null\n"
      << "  local IFS=$'\\n'\n"
      << "  COMPREPLY+=($(compgen -f -X \"!$1\" -- \"$cur\") $(compgen -d -- \"$cur\"))\n"
      << "}\n"
      << "# How many of the command's arguments come before the word completed; $1: the options that\n"
      << "# take a value, as a|b|c.\n"
      << "_zundrel_position() {\n"
      << "  local i word count=0\n"
      << "  for ((i = start + 1; i < COMP_CWORD; i++)); do\n"
      << "    word=${COMP_WORDS[i]}\n"
      << "    if [[ \"|$1|\" == *\"|$word|\"* ]]; then ((i++)); elif [[ $word != -* || $word == - ]]; then "
         "((count++)); fi\n"
      << "  done\n"
      << "  echo $count\n"
      << "}\n\n"
      << function << "() {\n"
      << "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
      << "  local command= start=0 i word\n"
      << "  COMPREPLY=()\n"
      << "  # The command is the first word that is no option nor an option's value.\n"
      << "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      << "    word=${COMP_WORDS[i]}\n"
      << "    case $word in\n";
  // Joins the names of the program's options that take a value, as in -a|--author, into one case
  // pattern whose arm skips the value as well. It is written ahead of the -* arm because case
  // takes the first match, and left out when empty because an arm needs a pattern.
  std::string valued;
  for (const OptionView& option : program.options)
    for (const std::string& name : option.names)
      if (!option.value.empty()) valued += (valued.empty() ? "" : "|") + name;
  if (!valued.empty()) out << "      " << valued << ") ((i++)) ;;\n";
  out << "      -*) ;;\n"
      << "      *) command=$word; start=$i; break ;;\n"
      << "    esac\n"
      << "  done\n\n"
      << "  case $prev in\n";
  // Writes one arm for each option that takes a value, matched against the word before the cursor.
  // The arm returns even when it has nothing to offer, so that commands or arguments are not
  // suggested where a value belongs.
  auto arms = [&](const std::vector<OptionView>& options, const char* indent) {
    for (const OptionView& option : options) {
      if (option.value.empty()) continue;
      std::string pattern;
      for (const std::string& name : option.names)
        pattern += (pattern.empty() ? "" : "|") + name;
      const std::string words = BashValueWords(option, program);
      out << indent << pattern << ") " << (words.empty() ? ":" : words) << "; return ;;\n";
    }
  };
  // These arms stand before the choice by command, so the program's options have their values
  // completed after any command as well.
  arms(program.options, "    ");
  // The empty pattern is the case where no command has been found yet: a word that starts with a
  // hyphen gets the program's options, any other the command names.
  out << "  esac\n\n"
      << "  case $command in\n"
      << "    '')\n"
      << "      if [[ $cur == -* ]]; then _zundrel_words " << SingleQuoted(Joined(OptionNames(program.options)))
      << "; else _zundrel_words " << SingleQuoted(Joined(CommandNames(program))) << "; fi ;;\n";
  const std::vector<std::string> global = OptionNames(program.options);
  // What completes a word of `command`, whose own name is the word at $start.
  auto body = [&](const CommandView& command, const std::string& indent) {
    if (!command.options.empty()) {
      out << indent << "case $prev in\n";
      // The temporary string lives until the call to arms has ended, which is as long as its
      // pointer is used.
      arms(command.options, (indent + "  ").c_str());
      out << indent << "esac\n";
    }
    std::vector<std::string> options = OptionNames(command.options);
    // The program's options are offered after a command too, behind the command's own.
    options.insert(options.end(), global.begin(), global.end());
    out << indent << "if [[ $cur == -* ]]; then _zundrel_words " << SingleQuoted(Joined(options)) << "; return; fi\n";
    if (command.positionals.empty()) return;
    // Both sets of options are needed to count arguments. After tool cmd --opt v a, with --opt
    // taking a value, _zundrel_position skips --opt and v and counts a, so it prints 1 and the
    // second positional is completed. If --opt were missing from the pattern, v would count as an
    // argument too.
    std::string valuedHere;
    for (const std::vector<OptionView>* options : {&command.options, &program.options})
      for (const OptionView& option : *options)
        for (const std::string& name : option.names)
          if (!option.value.empty()) valuedHere += (valuedHere.empty() ? "" : "|") + name;
    out << indent << "case $(_zundrel_position " << SingleQuoted(valuedHere) << ") in\n";
    // Positions start at 0, since _zundrel_position prints how many arguments come before the word
    // being completed.
    for (std::size_t position = 0; position < command.positionals.size(); ++position) {
      const OptionView& positional = command.positionals[position];
      const std::string words = BashValueWords(positional, program);
      // An argument that takes every word left takes those after it too.
      const std::string pattern = positional.repeated ? "*" : std::to_string(position);
      out << indent << "  " << pattern << ") " << (words.empty() ? ":" : words) << " ;;\n";
      // The star matches every later position, so an arm after it would not be reached.
      if (positional.repeated) break;
    }
    out << indent << "esac\n";
  };
  for (const CommandView& command : program.commands) {
    out << "    " << command.name << ")\n";
    // A command without commands of its own is completed directly. For a group the script searches
    // again from the word after the group's name and sets command and start anew, so that body,
    // written for the inner command, counts arguments from the right word.
    if (command.commands.empty()) {
      body(command, "      ");
      out << "      ;;\n";
      continue;
    }
    // A group of commands: its command is its first word that is no option nor an option's value,
    // and that command's arguments count from there.
    out << "      command=\n"
        << "      for ((i = start + 1; i < COMP_CWORD; i++)); do\n"
        << "        word=${COMP_WORDS[i]}\n"
        << "        case $word in\n";
    // As in the first search, this arm has to come ahead of the -* arm, or the value of a program
    // option would be taken for the inner command.
    if (!valued.empty()) out << "          " << valued << ") ((i++)) ;;\n";
    out << "          -*) ;;\n"
        << "          *) command=$word; start=$i; break ;;\n"
        << "        esac\n"
        << "      done\n"
        << "      case $command in\n"
        << "        '')\n";
    // With no inner command found yet, a hyphen brings up the options of the group and of the
    // program, and any other word the names of the group's commands.
    std::vector<std::string> options = OptionNames(command.options);
    options.insert(options.end(), global.begin(), global.end());
    out << "          if [[ $cur == -* ]]; then _zundrel_words " << SingleQuoted(Joined(options))
        << "; else _zundrel_words " << SingleQuoted(Joined(CommandNames(command.commands))) << "; fi ;;\n";
    for (const CommandView& held : command.commands) {
      out << "        " << held.name << ")\n";
      body(held, "          ");
      out << "          ;;\n";
    }
    out << "      esac\n"
        << "      ;;\n";
  }
  out << "  esac\n"
      << "}\n"
      << "complete -F " << function << " " << program.name << "\n";
  return out.str();
}

// The #compdef line has to be the first of the script, as zsh's compinit looks there to learn
// which program it completes. The function then runs _arguments, which sets state to tell whether
// the command itself or something after it is being completed.
std::string ZshCompletion(const ProgramView& program) {
  std::ostringstream out;
  const std::string function = FunctionName(program);
  out << "#compdef " << program.name << "\n"
      << "# Made at build time from the program's own description of its command line.\n\n"
      << function << "() {\n"
      << "  local curcontext=$curcontext state line\n"
      << "  typeset -A opt_args\n"
      << "  _arguments -C \\\n";
  ZshOptionSpecs(out, program.options, program);
  // These two entries close the _arguments call that the option entries left open with their
  // backslashes. The double colon after the star narrows words and CURRENT to the normal
  // arguments, so words[1] is the command in the argument state.
  out << "    '1:command:->command' \\\n"
      << "    '*::argument:->argument'\n"
      << "  case $state in\n"
      << "  command)\n"
      << "    local -a commands\n"
      << "    commands=(\n";
  // _describe splits each entry at the colon into the word to insert and the text shown beside it.
  for (const CommandView& command : program.commands)
    out << "      " << SingleQuoted(command.name + ":" + command.description) << "\n";
  // The command's name is put into curcontext so that zsh styles can be set for each command
  // apart.
  out << "    )\n"
      << "    _describe -t commands " << SingleQuoted(program.name + " command") << " commands\n"
      << "    ;;\n"
      << "  argument)\n"
      << "    curcontext=${curcontext%:*:*}:" << program.name << "-$line[1]:\n"
      << "    case $line[1] in\n";
  for (const CommandView& command : program.commands) {
    out << "    " << command.name << ")\n";
    // The && return ends the function once _arguments has added matches. It also completes the
    // line after the last entry's backslash.
    if (command.commands.empty()) {
      out << "      _arguments \\\n";
      ZshOptionSpecs(out, command.options, program);
      ZshPositionalSpecs(out, command.positionals, program);
      out << "        && return\n"
          << "      ;;\n";
      continue;
    }
    // A group of commands: its command first, then that command's arguments, as for the program's.
    out << "      if (( CURRENT == 2 )); then\n"
        << "        local -a held\n"
        << "        held=(\n";
    for (const CommandView& held : command.commands)
      out << "          " << SingleQuoted(held.name + ":" + held.description) << "\n";
    // CURRENT is 2 while the word right after the group's name is completed, and then the group's
    // commands are offered. Otherwise words is shifted and CURRENT lowered by one, so that the
    // inner command becomes words[1] and _arguments counts its arguments from there. Shifting
    // without lowering CURRENT would point one word too far.
    out << "        )\n"
        << "        _describe -t commands " << SingleQuoted(program.name + " " + command.name + " command") << " held\n"
        << "        return\n"
        << "      fi\n"
        << "      shift words\n"
        << "      (( CURRENT-- ))\n"
        << "      curcontext=${curcontext%:*:*}:" << program.name << "-" << command.name << "-$words[1]:\n"
        << "      case $words[1] in\n";
    for (const CommandView& held : command.commands) {
      out << "      " << held.name << ")\n"
          << "        _arguments \\\n";
      ZshOptionSpecs(out, held.options, program);
      ZshPositionalSpecs(out, held.positionals, program);
      out << "          && return\n"
          << "        ;;\n";
    }
    out << "      esac\n"
        << "      ;;\n";
  }
  // The closing call is needed because zsh loads the file as the body of a function: the first
  // completion only defines the inner function, and this line runs it for that same request.
  out << "    esac\n"
      << "    ;;\n"
      << "  esac\n"
      << "}\n\n"
      << function << " \"$@\"\n";
  return out.str();
}

} // namespace zundrel
