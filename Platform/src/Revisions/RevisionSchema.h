// The repository schema of version 2: products with lines (the main line and branches), revisions
// with both parents of a merge, versions and the log of their release states; on PostgreSQL also
// the three roles, their grants, row-level security, and the triggers that keep history
// append-only and take every author from the login. docs/repository.md describes it.
#pragma once

#include "Framework/QORTypes.h"

#include <string>
#include <string_view>

namespace qor {

/// Schema 2 of one store in the three parts that an upgrade from schema 1 runs apart: what comes
/// before the tables (PostgreSQL: the roles), the tables with the row of `repository`, and what
/// comes after them (the grants, policies and triggers). An upgrade copies the old rows between
/// the tables and what comes after, so that the triggers that stamp authors leave the old ones be.
struct RevisionSchemaParts {
  std::string before;
  std::string tables;
  std::string after;

  std::string Whole() const { return before + tables + after; }
};

/// The statements that make schema 2 in an empty SQLite file, in one text: the tables, and
/// triggers that refuse to change or delete history rows (the file's permissions decide who may
/// write at all).
QOR_PLATFORM_API std::string_view RevisionSchemaSqlite();
QOR_PLATFORM_API const RevisionSchemaParts& RevisionSchemaSqliteParts();

/// What `zundrel init URL` runs in an empty PostgreSQL database, as its owner, in one transaction:
/// the roles `zundrel_reader`, `zundrel_editor` and `zundrel_releaser` where the cluster lacks
/// them, schema 2, the grants of each role, the policies that leave releasing to releasers, and
/// the triggers that stamp authors and times from the server and refuse any change of history,
/// the owner's too.
QOR_PLATFORM_API std::string_view RevisionSchemaPostgres();
QOR_PLATFORM_API const RevisionSchemaParts& RevisionSchemaPostgresParts();

} // namespace qor
