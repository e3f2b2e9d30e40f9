// `zundrel init`, `version`, `branch`, `branches`, `release` and `obsolete`: a repository made,
// versions named and moved through their states, branches started and listed.
#pragma once

#include "CommandLine.h"

#include "Platform/RepositoryLines.h"

#include <ostream>

namespace zundrel {

int RunInit(const Options& options, std::ostream& out, std::ostream& errors);
int RunVersion(const Options& options, std::ostream& out, std::ostream& errors);
/// release (to released) and obsolete (to obsolete).
int RunMoveVersion(const Options& options, qor::VersionState state, std::ostream& out, std::ostream& errors);
int RunBranch(const Options& options, std::ostream& out, std::ostream& errors);
int RunBranches(const Options& options, std::ostream& out, std::ostream& errors);

} // namespace zundrel
