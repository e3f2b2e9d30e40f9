// `zundrel diff A B [PATH]`: what differs between two products, field by field, answered as diff
// answers: 0 when they are equal, 1 when they differ, 2 when one cannot be read.
#pragma once

#include "Platform/ProductModel.h"

#include <functional>
#include <memory>
#include <string>

namespace zundrel {

/// Loads what a command line names as a product (a model file, `URL#ROOT`...); null with `error`.
using ProductLoader = std::function<std::unique_ptr<qor::Product>(const std::string& model, std::string& error)>;

/// Loads both products through `load`, compares them (only at and under `path` when given) and
/// prints the difference, as JSON when `json`; the exit status. Never throws.
int RunDiff(const std::string& before, const std::string& after, const std::string& path, bool json,
            const ProductLoader& load);

} // namespace zundrel
