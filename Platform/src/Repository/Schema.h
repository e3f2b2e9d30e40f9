// The repository's tables, and the rule of who makes them: only an import (OpenMode::Create), only
// in a store that holds nothing yet or is already a repository of this version. Opening to read
// writes nothing, and a database of another program or another version is refused unchanged.
#pragma once

#include "Repository/Store.h"

#include <string>

namespace qor {

/// The version of the tables this program reads and writes.
inline constexpr std::int64_t kSchemaVersion = 1;

/// Makes sure `store` holds a repository this program reads, making the tables when `mode` is
/// Create and there are none yet. False with `error` saying why (and that the database was left
/// unchanged) otherwise.
bool PrepareRepository(Repository::Store& store, Repository::OpenMode mode, std::string& error);

} // namespace qor
