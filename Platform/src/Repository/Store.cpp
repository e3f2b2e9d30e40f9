// The statements common to both stores: transactions, and the hook that counts each statement.
#include "Repository/Store.h"

#include "Repository/Schema.h"

#include "Platform/Settings.h"

#include <cstdio>

namespace qor {

// Puts one counted entry in front of the virtual functions that do a store's work. Run, Send,
// CopyRows and RunScript each give the hook the next step number, then hand over to Execute,
// Queue, CopyIn or ExecuteScript. The transaction calls go through those entries and so count as
// steps themselves, except Rollback.
Repository::Store::~Store() = default;

std::string LockWaitMessage() {
  const long long milliseconds = Settings().lockTimeout.count();
  char waited[48];
  // Whole seconds are written without decimals, others with one: 5000 gives "5 s", 2500 gives "2.5
  // s".
  if (milliseconds % 1000 == 0)
    std::snprintf(waited, sizeof waited, "%lld s", milliseconds / 1000);
  else
    std::snprintf(waited, sizeof waited, "%.1f s", static_cast<double>(milliseconds) / 1000.0);
  return std::string("another session kept the repository locked for longer than ") + waited +
         ", the longest a session waits (ZUNDREL_LOCK_TIMEOUT); nothing was written, try again";
}

bool Repository::Store::Run(std::string_view sql, std::initializer_list<SqlValue> values, const RowHandler& row,
                            std::string& error) {
  // The hook hears of a step before it runs; the first one after SetHook is number 1.
  if (_hook) _hook(++_step);
  return Execute(sql, values, row, error);
}

bool Repository::Store::Send(std::string_view sql, std::initializer_list<SqlValue> values, const RowHandler& row,
                             std::string& error) {
  // Counted when handed over, even if the store holds the statement back and sends it later.
  if (_hook) _hook(++_step);
  return Queue(sql, values, row, error);
}

bool Repository::Store::CopyRows(std::string_view target,
                                 const std::function<bool(std::vector<SqlValue>& values)>& next, std::string& error) {
  if (_hook) _hook(++_step);
  return CopyIn(target, next, error);
}

bool Repository::Store::RunScript(std::string_view script, std::string& error) {
  if (_hook) _hook(++_step);
  return ExecuteScript(script, error);
}

bool Repository::Store::PrepareWrites(std::string& error) {
  if (!PrepareStore(error)) return false;
  // Version 0 means that no version has been read, so there is nothing to upgrade from. When the
  // upgrade fails the old version stays recorded, and the next call tries again.
  if (_schemaVersion == 0 || _schemaVersion == kSchemaVersion) return true;
  if (!UpgradeSchema(*this, error)) return false;
  _schemaVersion = kSchemaVersion;
  return true;
}

bool Repository::Store::BeginWrite(std::string& error) {
  // SQLite waits here for its write lock; PostgreSQL's first statement that takes a lock follows.
  if (Kind() == StoreKind::Sqlite) return Run("BEGIN IMMEDIATE", {}, error);
  // Sent rather than run, so that PostgreSQL need not wait for its answer; a failure may then
  // surface at the next Run.
  return Send("BEGIN ISOLATION LEVEL READ COMMITTED", {}, nullptr, error);
}

bool Repository::Store::BeginRead(std::string& error) {
  // REPEATABLE READ keeps one snapshot for all the statements; under READ COMMITTED each would see
  // what others had committed meanwhile.
  return Run(Kind() == StoreKind::Sqlite ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}, error);
}

bool Repository::Store::Commit(std::string& error) {
  return Run("COMMIT", {}, error);
}

void Repository::Store::Rollback() {
  // Dropped, so that the caller's error keeps the reason the transaction failed.
  std::string ignored;
  // Not counted as a step: it runs only on the way out of a failed transaction.
  Execute("ROLLBACK", {}, nullptr, ignored);
}

bool Repository::Store::Listen(std::string& error) {
  error = "this store does not announce commits";
  return false;
}

} // namespace qor
