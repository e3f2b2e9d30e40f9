// The repository's tables, made by the first import; what an open finds before it reads anything.
#include "Repository/Schema.h"

namespace qor {

namespace {

constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS repository (version BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS products (root TEXT PRIMARY KEY, settings TEXT NOT NULL, head BIGINT NOT NULL, "
    "publications_version BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS revisions (root TEXT NOT NULL REFERENCES products (root), revision BIGINT NOT NULL, "
    "author TEXT NOT NULL, committed_at TEXT NOT NULL, command TEXT NOT NULL, PRIMARY KEY (root, revision))",
    "CREATE TABLE IF NOT EXISTS nodes (root TEXT NOT NULL REFERENCES products (root), path TEXT NOT NULL, owner TEXT, "
    "kind TEXT NOT NULL, place BIGINT NOT NULL, entry TEXT NOT NULL, version BIGINT NOT NULL, "
    "order_version BIGINT NOT NULL, PRIMARY KEY (root, path))",
    "CREATE INDEX IF NOT EXISTS nodes_by_owner ON nodes (root, owner, place)",
    "CREATE TABLE IF NOT EXISTS publications (root TEXT NOT NULL REFERENCES products (root), place BIGINT NOT NULL, "
    "name TEXT NOT NULL, target TEXT NOT NULL, PRIMARY KEY (root, place))",
    "CREATE TABLE IF NOT EXISTS changes (root TEXT NOT NULL, revision BIGINT NOT NULL, seq BIGINT NOT NULL, "
    "kind TEXT NOT NULL, path TEXT NOT NULL, old_state TEXT NOT NULL, new_state TEXT NOT NULL, "
    "PRIMARY KEY (root, revision, seq), FOREIGN KEY (root, revision) REFERENCES revisions (root, revision))",
    "CREATE INDEX IF NOT EXISTS changes_by_path ON changes (root, path, revision)",
    "CREATE TABLE IF NOT EXISTS writes (root TEXT NOT NULL, revision BIGINT NOT NULL, seq BIGINT NOT NULL, "
    "path TEXT NOT NULL, operation TEXT NOT NULL, arguments TEXT NOT NULL, result BIGINT NOT NULL, "
    "PRIMARY KEY (root, revision, seq), FOREIGN KEY (root, revision) REFERENCES revisions (root, revision))",
};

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

std::string VersionRefusal(std::int64_t version) {
  return "its schema is version " + std::to_string(version) + ", this program reads version " +
         std::to_string(kSchemaVersion) + "; it was left unchanged";
}

bool MakeSchema(Repository::Store& store, std::string& error) {
  if (!store.PrepareWrites(error)) return false;
  SchemaTransaction transaction(store);
  if (!transaction.Begin(error)) return false;
  // Whoever connects first makes the tables; the others find them made.
  if (store.Kind() == StoreKind::Postgresql && !store.Run("SELECT pg_advisory_xact_lock(7204311)", {}, error))
    return false;
  std::int64_t version = 0;
  const Repository::Store::Contents contents = store.Identify(version, error);
  if (!error.empty()) return false;
  if (contents == Repository::Store::Contents::Foreign) {
    error = "it holds tables of another program, not a repository; it was left unchanged";
    return false;
  }
  if (contents == Repository::Store::Contents::Repository) {
    if (version != kSchemaVersion) {
      error = VersionRefusal(version);
      return false;
    }
    return transaction.Commit(error);
  }
  for (const char* statement : kSchema)
    if (!store.Run(statement, {}, error)) return false;
  if (!store.MarkAsRepository(error) ||
      !store.Run("INSERT INTO repository (version) VALUES ($1)", {kSchemaVersion}, error))
    return false;
  return transaction.Commit(error);
}

} // namespace

bool PrepareRepository(Repository::Store& store, Repository::OpenMode mode, std::string& error) {
  std::int64_t version = 0;
  const Repository::Store::Contents contents = store.Identify(version, error);
  if (!error.empty()) {
    error += "; it was left unchanged";
    return false;
  }
  switch (contents) {
  case Repository::Store::Contents::Foreign:
    error = "it holds tables of another program, not a repository; it was left unchanged";
    return false;
  case Repository::Store::Contents::Repository:
    if (version != kSchemaVersion) {
      error = VersionRefusal(version);
      return false;
    }
    return mode == Repository::OpenMode::Existing || store.PrepareWrites(error);
  case Repository::Store::Contents::Nothing:
    break;
  }
  if (mode == Repository::OpenMode::Existing) {
    error = "it holds no repository yet (zundrel import makes one)";
    return false;
  }
  return MakeSchema(store, error);
}

} // namespace qor
