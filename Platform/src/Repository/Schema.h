// The repository's tables, and the rule of who makes them: only `zundrel init` or an import
// (OpenMode::Create), only in a store that holds nothing yet or is already a repository this program
// reads. Opening to read writes nothing, and a database of another program or another version is
// refused unchanged. A repository of schema 1 is read through views of schema 2 until the first
// write upgrades it.
#pragma once

#include "Repository/Store.h"

#include <string>

namespace qor {

/// The version of the tables this program writes.
inline constexpr std::int64_t kSchemaVersion = 2;
/// The oldest version it reads (and upgrades on its first write).
inline constexpr std::int64_t kOldestSchemaVersion = 1;

/// Makes sure `store` holds a repository this program reads, making the tables when `mode` is
/// Create and there are none yet. False with `error` saying why (and that the database was left
/// unchanged) otherwise. Sets the store's schema version.
bool PrepareRepository(Repository::Store& store, Repository::OpenMode mode, std::string& error);

/// Makes the tables in a store that holds nothing (`zundrel init`); refuses one that holds anything.
bool InitializeRepository(Repository::Store& store, std::string& error);

/// Upgrades a repository of schema 1 to schema 2 in one transaction: a main line for each product,
/// its rows on it, its revisions chained by `parent`, each `login` its author. Another program that
/// upgraded it first is found and left alone.
bool UpgradeSchema(Repository::Store& store, std::string& error);

} // namespace qor
