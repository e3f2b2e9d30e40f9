// `zundrel merge URL#ROOT@SOURCE [--into TARGET] [--take SIDE [PATH[:FIELD]]]... [--json]`: a branch
// merged field by field, or its conflicts listed and nothing written.
#pragma once

#include "CommandLine.h"

#include <ostream>

namespace zundrel {

/// 0 when merged (or nothing to merge), 1 when conflicts are left, 2 when it cannot be done.
int RunMerge(const Options& options, std::ostream& out, std::ostream& errors);

} // namespace zundrel
