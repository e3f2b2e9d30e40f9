// The statements a repository runs, on SQLite or PostgreSQL alike: SQL held in constants, every
// value bound as a parameter, and transactions that are whole or not at all.
#pragma once

#include "Platform/ConfinedFolder.h"
#include "Platform/Repository.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qor {

/// A bound value: SQL NULL, an integer or a text.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;

/// One row of a result, valid during the call that hands it over.
class SqlRow {
public:
  virtual bool IsNull(int column) const = 0;
  virtual std::string_view Text(int column) const = 0;
  virtual std::int64_t Integer(int column) const = 0;

protected:
  ~SqlRow() = default;
};

using RowHandler = std::function<void(const SqlRow&)>;

class Repository::Store {
public:
  virtual ~Store();
  virtual StoreKind Kind() const = 0;

  /// Runs one statement written with `$1`, `$2`... for its parameters, calling `row` for each row
  /// of its result. False with `error` set (the store's own reason) on failure.
  bool Run(std::string_view sql, std::initializer_list<SqlValue> values, const RowHandler& row, std::string& error);
  bool Run(std::string_view sql, std::initializer_list<SqlValue> values, std::string& error) {
    return Run(sql, values, nullptr, error);
  }
  /// Runs a statement of a transaction as Run does, but a store may hold it back and send it with
  /// the next statement that Run waits for (PostgreSQL's pipeline): its failure is then the failure
  /// of that Run, or of the commit, and `row` (which must live until then) is called by the time
  /// that Run returns. Rollback undoes it either way.
  bool Send(std::string_view sql, std::initializer_list<SqlValue> values, const RowHandler& row, std::string& error);
  /// Runs a text of several statements that take no parameters (a schema, as one step of the hook).
  bool RunScript(std::string_view script, std::string& error);
  /// Whether CopyRows is the store's way of writing many rows of one table.
  virtual bool CopiesRows() const { return false; }
  /// Writes many rows of one table as one statement, for an import: `target` is the table and its
  /// columns ("nodes (root, path, ...)"), and `next` gives each row's values in turn, false after
  /// the last. PostgreSQL copies them in (COPY FROM STDIN), one round trip for them all where an
  /// INSERT a row waits for each answer; a store that has no such way refuses (see CopiesRows).
  bool CopyRows(std::string_view target, const std::function<bool(std::vector<SqlValue>& values)>& next,
                std::string& error);

  /// A transaction that writes: SQLite takes the write lock at once (waiting for it); PostgreSQL
  /// starts one that a commit then serialises on the product's row.
  bool BeginWrite(std::string& error);
  /// A transaction that reads one consistent state.
  bool BeginRead(std::string& error);
  bool Commit(std::string& error);
  /// Never fails from the caller's side: a connection that is gone has nothing to roll back.
  void Rollback();

  /// Readies the store for a transaction that writes: the store's own readying (SQLite: its
  /// write-ahead log, switched on the first time), then, the first time, the upgrade of a
  /// repository of an older schema (Schema.h). Opening to read writes nothing, so this comes before
  /// the first write.
  bool PrepareWrites(std::string& error);
  /// The schema version of the repository as opened (0 until PrepareRepository has read it); an
  /// older one is read through views until the first write upgrades it.
  std::int64_t SchemaVersion() const { return _schemaVersion; }
  void SetSchemaVersion(std::int64_t version) { _schemaVersion = version; }
  /// The login of the connection once asked (Signatures.h), "" before.
  std::string& KnownLogin() { return _login; }
  /// The store's answer to "what does this database hold", read without writing.
  enum class Contents { Nothing, Repository, Foreign };
  virtual Contents Identify(std::int64_t& version, std::string& error) = 0;
  /// Marks a database whose schema is being made as a repository of this program (SQLite's
  /// application id), within the schema's transaction.
  virtual bool MarkAsRepository(std::string& error) {
    (void)error;
    return true;
  }

  virtual bool Listen(std::string& error);
  virtual int NotificationSocket() const { return -1; }
  virtual std::vector<std::string> TakeNotifications() { return {}; }

  /// See Repository::SetStatementHook; the count starts again at each hook set.
  void SetHook(std::function<void(int)> hook) {
    _hook = std::move(hook);
    _step = 0;
  }
  /// Tells the hook that the last statement has run.
  void Finished() {
    if (_hook) _hook(++_step);
  }

protected:
  virtual bool Execute(std::string_view sql, std::initializer_list<SqlValue> values, const RowHandler& row,
                       std::string& error) = 0;
  virtual bool ExecuteScript(std::string_view script, std::string& error) = 0;
  /// See Send: a store that holds back nothing runs the statement at once.
  virtual bool Queue(std::string_view sql, std::initializer_list<SqlValue> values, const RowHandler& row,
                     std::string& error) {
    return Execute(sql, values, row, error);
  }
  virtual bool CopyIn(std::string_view target, const std::function<bool(std::vector<SqlValue>& values)>& next,
                      std::string& error) {
    (void)target;
    (void)next;
    error = "this store copies no rows";
    return false;
  }
  /// See PrepareWrites: what the store itself readies.
  virtual bool PrepareStore(std::string& error) {
    (void)error;
    return true;
  }

private:
  std::function<void(int)> _hook;
  int _step = 0;
  std::int64_t _schemaVersion = 0;
  std::string _login;
};

/// What a statement that waited too long for another session's lock says, on either store.
std::string LockWaitMessage();

/// Connects to the store of `address`; null with `error` set (the store's reason, no URL). A
/// SQLite file of a confined folder is found and opened beneath it.
std::unique_ptr<Repository::Store> OpenSqliteStore(const RepositoryAddress& address, Repository::OpenMode mode,
                                                   const ConfinedFolder* beneath, std::string& error);
std::unique_ptr<Repository::Store> OpenPostgresStore(const RepositoryAddress& address, std::string& error);

} // namespace qor
