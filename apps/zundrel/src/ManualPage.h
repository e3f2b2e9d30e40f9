// The program's manual page, made from the same description of the command line as --help.
#pragma once

#include "CommandLine.h"
#include "CommandLineView.h"

#include <string>

namespace zundrel {

/// `page` (roff) with its markers replaced: @VERSION@ by `version`; @SYNOPSIS@, @COMMANDS@ and
/// @OPTIONS@ by what `program` offers; @DESCRIPTION@, @EXIT_STATUS@ and @ENVIRONMENT@ by `texts`.
/// Each marker stands alone on its line.
std::string ManualPage(std::string page, const ProgramView& program, const ManualTexts& texts,
                       const std::string& version);

/// `text` as roff text: backslashes and hyphens escaped, and a line that would start with a
/// control character made plain.
std::string RoffText(const std::string& text);

} // namespace zundrel
