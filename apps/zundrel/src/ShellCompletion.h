// Completion scripts for bash and zsh, made from the same description of the command line as
// --help: what a word after an option or in a command's place can be follows its value's name
// (DIR: folders; JOURNAL: *.zjl; MODEL: *.zmodel.json; FILE: any file; COMMAND: a command name).
#pragma once

#include "CommandLineView.h"

#include <string>

namespace zundrel {

/// A bash script that defines the completion of `program.name` (complete -F), on its own: it
/// needs nothing of the bash-completion package, which loads it by the program's name.
std::string BashCompletion(const ProgramView& program);

/// A zsh completion function (#compdef), for a folder of $fpath under the name _PROGRAM.
std::string ZshCompletion(const ProgramView& program);

} // namespace zundrel
