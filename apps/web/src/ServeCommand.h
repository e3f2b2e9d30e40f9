// `zundrel serve URL`: the command.
#pragma once

#include "ServeOptions.h"

#include <string>

namespace zundrel::web {

/// Serves until SIGINT or SIGTERM; the start-up address on standard output, the log on standard
/// error. `author` signs the revisions of SQLite sessions; `locale` is the sessions' language.
/// Answers the program's exit status (2 when the server cannot start).
int RunServe(const ServeOptions& options, const std::string& author, const std::string& locale);

} // namespace zundrel::web
