// The repository's tables, made by `zundrel init` or the first import; what an open finds before it
// reads anything; the upgrade of a repository of schema 1 by the first write.
#include "Repository/Schema.h"

#include "Revisions/RevisionSchema.h"

namespace qor {

namespace {

/// Rolls back a transaction left open by a failure.
class SchemaTransaction {
public:
  explicit SchemaTransaction(Repository::Store& store) : _store(store) {}
  ~SchemaTransaction() {
    if (_open) _store.Rollback();
  }
  bool Begin(std::string& error) { return _open = _store.BeginWrite(error); }
  bool Commit(std::string& error) {
    _open = false;
    if (_store.Commit(error)) return true;
    _store.Rollback();
    return false;
  }

private:
  Repository::Store& _store;
  bool _open = false;
};

const RevisionSchemaParts& PartsFor(const Repository::Store& store) {
  return store.Kind() == StoreKind::Sqlite ? RevisionSchemaSqliteParts() : RevisionSchemaPostgresParts();
}

bool Readable(std::int64_t version) {
  return version >= kOldestSchemaVersion && version <= kSchemaVersion;
}

std::string VersionRefusal(std::int64_t version) {
  return "its schema is version " + std::to_string(version) + ", this program reads versions " +
         std::to_string(kOldestSchemaVersion) + " to " + std::to_string(kSchemaVersion) + "; it was left unchanged";
}

constexpr const char* kForeign = "it holds tables of another program, not a repository; it was left unchanged";

/// Takes the right to make or change the tables: SQLite's write lock is the transaction's own;
/// PostgreSQL sessions take turns on an advisory lock, so that first imports do not race.
bool LockSchema(Repository::Store& store, std::string& error) {
  return store.Kind() != StoreKind::Postgresql || store.Run("SELECT pg_advisory_xact_lock(7204311)", {}, error);
}

/// What the store holds, read again inside the schema's transaction.
enum class Found { Nothing, Current, Old, Refused };

Found FindSchema(Repository::Store& store, std::int64_t& version, std::string& error) {
  const Repository::Store::Contents contents = store.Identify(version, error);
  if (!error.empty()) return Found::Refused;
  if (contents == Repository::Store::Contents::Foreign) {
    error = kForeign;
    return Found::Refused;
  }
  if (contents == Repository::Store::Contents::Nothing) return Found::Nothing;
  if (version == kSchemaVersion) return Found::Current;
  if (Readable(version)) return Found::Old;
  error = VersionRefusal(version);
  return Found::Refused;
}

bool MakeTables(Repository::Store& store, std::string& error) {
  return store.MarkAsRepository(error) && store.RunScript(PartsFor(store).Whole(), error);
}

/// Makes the tables unless another session made them first; `refuseExisting` refuses a store that
/// holds anything (`zundrel init`).
bool MakeSchema(Repository::Store& store, bool refuseExisting, std::string& error) {
  if (!store.PrepareWrites(error)) return false;
  SchemaTransaction transaction(store);
  if (!transaction.Begin(error) || !LockSchema(store, error)) return false;
  std::int64_t version = 0;
  switch (FindSchema(store, version, error)) {
  case Found::Refused:
    return false;
  case Found::Current:
  case Found::Old:
    if (refuseExisting) {
      error = "it holds a repository already; it was left unchanged";
      return false;
    }
    store.SetSchemaVersion(version);
    return transaction.Commit(error);
  case Found::Nothing:
    break;
  }
  if (!MakeTables(store, error) || !transaction.Commit(error)) return false;
  store.SetSchemaVersion(kSchemaVersion);
  return true;
}

// ---- Schema 1, read and upgraded

/// The tables of schema 1 that hold rows, children before the tables they refer to.
constexpr const char* kOldTables[] = {"writes", "changes", "publications", "nodes", "revisions", "products"};

/// Views of schema 2 over the tables of schema 1, made in the session's temporary schema, which
/// every unqualified name is looked up in first: the program reads one schema, and the file is not
/// written. `SCHEMA` is where the tables are.
constexpr std::string_view kOldViews = R"SQL(
CREATE TEMP VIEW products AS SELECT root, settings, head AS last_revision FROM SCHEMA.products;
CREATE TEMP VIEW lines AS
  SELECT p.root AS root, '' AS name, p.head AS head, p.publications_version AS publications_version,
         CAST(NULL AS BIGINT) AS from_revision, coalesce(r.author, '') AS created_by,
         coalesce(r.committed_at, '') AS created_at
  FROM SCHEMA.products p LEFT JOIN SCHEMA.revisions r ON r.root = p.root AND r.revision = 1;
CREATE TEMP VIEW revisions AS
  SELECT root, revision, '' AS line, CASE WHEN revision > 1 THEN revision - 1 END AS parent,
         CAST(NULL AS BIGINT) AS merged, author, author AS login, committed_at, command, '' AS message
  FROM SCHEMA.revisions;
CREATE TEMP VIEW nodes AS
  SELECT root, '' AS line, path, owner, kind, place, entry, version, order_version FROM SCHEMA.nodes;
CREATE TEMP VIEW publications AS SELECT root, '' AS line, place, name, target FROM SCHEMA.publications;
CREATE TEMP VIEW versions AS
  SELECT '' AS root, '' AS name, CAST(0 AS BIGINT) AS revision, '' AS message, '' AS created_by, '' AS created_at
  WHERE 1 = 0;
CREATE TEMP VIEW version_states AS
  SELECT '' AS root, '' AS name, CAST(0 AS BIGINT) AS seq, '' AS state, '' AS changed_by, '' AS login,
         '' AS changed_at
  WHERE 1 = 0;
)SQL";

constexpr const char* kViewNames[] = {"products",     "lines",    "revisions",     "nodes",
                                      "publications", "versions", "version_states"};

std::string Replaced(std::string text, std::string_view placeholder, const std::string& by) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + by.size()))
    text.replace(at, placeholder.size(), by);
  return text;
}

/// The schema that unqualified names of tables find (SQLite's `main`; PostgreSQL's current one).
std::string TableSchema(Repository::Store& store, std::string& error) {
  if (store.Kind() == StoreKind::Sqlite) return "main";
  std::string schema;
  store.Run(
      "SELECT quote_ident(current_schema())", {}, [&](const SqlRow& row) { schema = row.Text(0); }, error);
  return schema;
}

std::string TemporarySchema(const Repository::Store& store) {
  return store.Kind() == StoreKind::Sqlite ? "temp" : "pg_temp";
}

bool MakeOldViews(Repository::Store& store, std::string& error) {
  const std::string schema = TableSchema(store, error);
  return error.empty() && store.RunScript(Replaced(std::string(kOldViews), "SCHEMA", schema), error);
}

bool DropOldViews(Repository::Store& store, std::string& error) {
  std::string script;
  for (const char* view : kViewNames)
    script += "DROP VIEW IF EXISTS " + TemporarySchema(store) + "." + view + ";\n";
  return store.RunScript(script, error);
}

/// The rows of schema 1 put on the main lines of schema 2, between its tables and its triggers:
/// the authors and times are the ones history holds, not the upgrading login's.
constexpr std::string_view kCopyOldRows = R"SQL(
INSERT INTO products (root, settings, last_revision) SELECT root, settings, head FROM schema1_products;
INSERT INTO lines (root, name, head, publications_version, from_revision, created_by, created_at)
  SELECT p.root, '', p.head, p.publications_version, NULL, coalesce(r.author, ''), coalesce(r.committed_at, '')
  FROM schema1_products p LEFT JOIN schema1_revisions r ON r.root = p.root AND r.revision = 1;
INSERT INTO revisions (root, revision, line, parent, merged, author, login, committed_at, command, message)
  SELECT root, revision, '', CASE WHEN revision > 1 THEN revision - 1 END, NULL, author, author, committed_at,
         command, ''
  FROM schema1_revisions ORDER BY root, revision;
INSERT INTO nodes (root, line, path, owner, kind, place, entry, version, order_version)
  SELECT root, '', path, owner, kind, place, entry, version, order_version FROM schema1_nodes;
INSERT INTO publications (root, line, place, name, target)
  SELECT root, '', place, name, target FROM schema1_publications;
INSERT INTO changes (root, revision, seq, kind, path, old_state, new_state)
  SELECT root, revision, seq, kind, path, old_state, new_state FROM schema1_changes;
INSERT INTO writes (root, revision, seq, path, operation, arguments, result)
  SELECT root, revision, seq, path, operation, arguments, result FROM schema1_writes;
)SQL";

std::string UpgradeScript(const Repository::Store& store) {
  std::string keep;
  std::string drop;
  std::string dropKept;
  for (const char* table : kOldTables) {
    keep += "CREATE TEMP TABLE schema1_" + std::string(table) + " AS SELECT * FROM " + table + ";\n";
    drop += "DROP TABLE " + std::string(table) + ";\n";
    dropKept += "DROP TABLE schema1_" + std::string(table) + ";\n";
  }
  drop += "DROP TABLE repository;\n";
  const RevisionSchemaParts& parts = PartsFor(store);
  return keep + drop + parts.before + parts.tables + std::string(kCopyOldRows) + parts.after + dropKept;
}

} // namespace

bool UpgradeSchema(Repository::Store& store, std::string& error) {
  SchemaTransaction transaction(store);
  std::int64_t version = 0;
  std::string why;
  bool upgraded = transaction.Begin(why) && LockSchema(store, why);
  if (upgraded) {
    switch (FindSchema(store, version, why)) {
    case Found::Refused:
    case Found::Nothing:
      upgraded = false;
      if (why.empty()) why = "its tables are gone";
      break;
    case Found::Current: // another program upgraded it first
      upgraded = DropOldViews(store, why) && transaction.Commit(why);
      break;
    case Found::Old:
      upgraded = DropOldViews(store, why) && store.RunScript(UpgradeScript(store), why) && transaction.Commit(why);
      break;
    }
  }
  if (upgraded) return true;
  error = "cannot upgrade the repository from schema " + std::to_string(store.SchemaVersion()) + " to " +
          std::to_string(kSchemaVersion) + " before its first write: " + why + "; nothing was written";
  if (store.Kind() == StoreKind::Postgresql)
    error += " (the upgrade is the database owner's, who may make the roles zundrel_reader, zundrel_editor and "
             "zundrel_releaser or finds them made)";
  return false;
}

bool InitializeRepository(Repository::Store& store, std::string& error) {
  return MakeSchema(store, true, error);
}

bool PrepareRepository(Repository::Store& store, Repository::OpenMode mode, std::string& error) {
  std::int64_t version = 0;
  const Repository::Store::Contents contents = store.Identify(version, error);
  if (!error.empty()) {
    error += "; it was left unchanged";
    return false;
  }
  switch (contents) {
  case Repository::Store::Contents::Foreign:
    error = kForeign;
    return false;
  case Repository::Store::Contents::Repository:
    if (!Readable(version)) {
      error = VersionRefusal(version);
      return false;
    }
    store.SetSchemaVersion(version);
    if (version != kSchemaVersion && !MakeOldViews(store, error)) return false;
    return mode == Repository::OpenMode::Existing || store.PrepareWrites(error);
  case Repository::Store::Contents::Nothing:
    break;
  }
  if (mode == Repository::OpenMode::Existing) {
    error = "it holds no repository yet (zundrel init or zundrel import makes one)";
    return false;
  }
  return MakeSchema(store, false, error);
}

} // namespace qor
