// A program's manual page, made from the same description of its command line as its --help.
#pragma once

#include "CommandLineView.h"

#include <string>

namespace zundrel {

/// `page` (roff) with its markers replaced: @VERSION@ by `version`; @SYNOPSIS@, @COMMANDS@ and
/// @OPTIONS@ (the program's arguments, then its options) by what `program` offers; @DESCRIPTION@,
/// @EXIT_STATUS@ and @ENVIRONMENT@ by `texts`. Each marker stands alone on its line; a page may
/// leave any of them out.
std::string ManualPage(std::string page, const ProgramView& program, const ManualTexts& texts,
                       const std::string& version);

/// `text` as roff text: backslashes and hyphens escaped, and a line that would start with a
/// control character made plain.
std::string RoffText(const std::string& text);

} // namespace zundrel
