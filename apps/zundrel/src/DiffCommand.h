// `zundrel diff A B [PATH]`: what differs between two products, field by field, answered as diff
// answers: 0 when they are equal, 1 when they differ, 2 when one cannot be read.
#pragma once

#include "Platform/ProductState.h"

#include <functional>
#include <optional>
#include <string>

namespace zundrel {

/// The state of what a command line names as a product (a model file, `URL#ROOT`, a branch, a
/// version, a revision...); null with `error`.
using StateLoader = std::function<std::optional<qor::ProductState>(const std::string& model, std::string& error)>;

/// Reads both states through `read`, compares them (only at and under `path` when given) and
/// prints the difference, as JSON when `json`; the exit status. Never throws.
int RunDiff(const std::string& before, const std::string& after, const std::string& path, bool json,
            const StateLoader& read);

} // namespace zundrel
