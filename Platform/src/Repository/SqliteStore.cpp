// The SQLite store: one database file in WAL mode, statements prepared once and kept.
#include "Repository/Store.h"

#include <sqlite3.h>

#include <map>
#include <memory>

namespace qor {

namespace {

// Opens an SQLite connection, sets it up, and runs SQL on it through statements compiled once per
// distinct text. The base class's Run reaches Execute, which fetches the compiled statement from
// Prepared, binds the values, steps through the rows and hands each to the caller's handler. Rows
// are read straight from the running statement, with no copy in between. A kept statement must be
// reset and its bindings cleared before it is used again, so both the success path and Fail do
// this.
struct DatabaseCloser {
  void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

/// How long a writer waits for another one's transaction before it gives up: commits are short,
/// so only a stuck process holds the lock that long.
constexpr int kBusyMilliseconds = 60'000;

/// SQLite numbers its parameters `?N`; the statements are written `$N` as PostgreSQL reads them.
std::string SqliteText(std::string_view sql) {
  std::string text(sql);
  for (char& c : text)
    if (c == '$') c = '?';
  return text;
}

class SqliteRow final : public SqlRow {
public:
  explicit SqliteRow(sqlite3_stmt* statement) : _statement(statement) {}
  bool IsNull(int column) const override { return sqlite3_column_type(_statement, column) == SQLITE_NULL; }
  std::string_view Text(int column) const override {
    // The text is fetched before its byte count, so that the count is that of the UTF-8 form. A
    // NULL column gives an empty view, which only IsNull tells from an empty text.
    const unsigned char* text = sqlite3_column_text(_statement, column);
    if (!text) return {};
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(_statement, column))};
  }
  std::int64_t Integer(int column) const override { return sqlite3_column_int64(_statement, column); }

private:
  sqlite3_stmt* _statement;
};

class SqliteStore final : public Repository::Store {
public:
  explicit SqliteStore(Database database) : _database(std::move(database)) {}
  ~SqliteStore() override {
    // Statements go before the connection they were prepared on.
    _statements.clear();
  }
  StoreKind Kind() const override { return StoreKind::Sqlite; }

protected:
  bool Execute(std::string_view sql, std::initializer_list<SqlValue> values, const RowHandler& row,
               std::string& error) override {
    sqlite3_stmt* statement = Prepared(sql, error);
    if (!statement) return false;
    // Parameters count from 1: the values {7, "a"} go to ?1 and ?2.
    int index = 1;
    for (const SqlValue& value : values) {
      int bound = SQLITE_OK;
      if (const auto* number = std::get_if<std::int64_t>(&value)) {
        bound = sqlite3_bind_int64(statement, index, *number);
      } else if (const auto* text = std::get_if<std::string>(&value)) {
        // SQLITE_STATIC makes SQLite keep the pointer without copying. The values outlive the
        // call, and the bindings are cleared before it returns.
        bound = sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
      } else {
        bound = sqlite3_bind_null(statement, index);
      }
      if (bound != SQLITE_OK) return Fail(statement, error);
      ++index;
    }
    const SqliteRow current(statement);
    while (true) {
      const int step = sqlite3_step(statement);
      if (step == SQLITE_DONE) break;
      if (step != SQLITE_ROW) return Fail(statement, error);
      if (row) row(current);
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return true;
  }

private:
  sqlite3_stmt* Prepared(std::string_view sql, std::string& error) {
    // The key is the text as the caller wrote it, with `$N`, and the transparent comparison finds
    // it without building a string.
    auto found = _statements.find(sql);
    if (found != _statements.end()) return found->second.get();
    const std::string text = SqliteText(sql);
    sqlite3_stmt* made = nullptr;
    if (sqlite3_prepare_v3(_database.get(), text.c_str(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &made, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(_database.get());
      sqlite3_finalize(made);
      return nullptr;
    }
    return _statements.emplace(std::string(sql), Statement(made)).first->second.get();
  }

  bool Fail(sqlite3_stmt* statement, std::string& error) {
    // The message is copied first, since later calls on the connection may overwrite it.
    error = sqlite3_errmsg(_database.get());
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return false;
  }

  Database _database;
  std::map<std::string, Statement, std::less<>> _statements;
};

} // namespace

std::unique_ptr<Repository::Store> OpenSqliteStore(const RepositoryAddress& address, Repository::OpenMode mode,
                                                   std::string& error) {
  // NOMUTEX leaves out the connection's own locking, so two threads must not use one store at the
  // same time.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (mode == Repository::OpenMode::Create) flags |= SQLITE_OPEN_CREATE;
  sqlite3* opened = nullptr;
  const int status = sqlite3_open_v2(address.file.c_str(), &opened, flags, nullptr);
  // Owned before the status is checked, because a failed open usually still yields a handle that
  // must be closed. It is null when SQLite could not allocate one, hence the fallback to
  // sqlite3_errstr.
  Database database(opened);
  if (status != SQLITE_OK) {
    error = database ? sqlite3_errmsg(database.get()) : sqlite3_errstr(status);
    if (status == SQLITE_CANTOPEN && mode == Repository::OpenMode::Existing) error = "no such repository file";
    return nullptr;
  }
  sqlite3_extended_result_codes(database.get(), 1);
  sqlite3_busy_timeout(database.get(), kBusyMilliseconds);
  auto store = std::make_unique<SqliteStore>(std::move(database));
  // WAL lets sessions read while one commits; a commit is durable once in the log, which a
  // process that dies at any point never leaves half-applied.
  if (!store->Run("PRAGMA journal_mode=WAL", {}, nullptr, error) ||
      !store->Run("PRAGMA synchronous=NORMAL", {}, nullptr, error) ||
      !store->Run("PRAGMA foreign_keys=ON", {}, nullptr, error))
    return nullptr;
  return store;
}

} // namespace qor
