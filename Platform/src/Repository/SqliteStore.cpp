// The SQLite store: one database file in WAL mode once written, statements prepared once and kept.
// Opening writes nothing; a file the user may not write is read as it is.
#include "Repository/Store.h"

#include "Platform/Settings.h"
#include "Repository/HeldFiles.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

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

/// "ZNDR": the application id in the header of every repository this program makes.
constexpr std::int64_t kApplicationId = 0x5A4E4452;

/// The VFS that opens a file of a confined folder through its folder's descriptor
/// (/proc/self/fd/N/NAME): the system's own, but for the full path name, which it takes as given
/// rather than resolving the descriptor's link back to a path that a swapped link could redirect.
/// Its files are opened with O_NOFOLLOW, as the system's VFS opens every file.
constexpr const char* kConfinedVfs = "zundrel-confined";

int ConfinedFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  const std::size_t length = std::strlen(name);
  if (length + 1 > static_cast<std::size_t>(size)) return SQLITE_CANTOPEN;
  std::memcpy(out, name, length + 1);
  return SQLITE_OK;
}

const char* ConfinedVfs() {
  static std::once_flag once;
  static sqlite3_vfs vfs{};
  static bool registered = false;
  std::call_once(once, [] {
    sqlite3_vfs* system = sqlite3_vfs_find("unix");
    if (!system) return;
    vfs = *system;
    vfs.zName = kConfinedVfs;
    vfs.pNext = nullptr;
    vfs.xFullPathname = ConfinedFullPathname;
    registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  });
  return registered ? kConfinedVfs : nullptr;
}

/// SQLite numbers its parameters `?N`; the statements are written `$N` as PostgreSQL reads them.
std::string SqliteText(std::string_view sql) {
  std::string text(sql);
  for (char& c : text)
    if (c == '$') c = '?';
  return text;
}

/// A file name as the path of a `file:` URI.
std::string UriPath(const std::string& path) {
  std::string uri;
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return uri;
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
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
  SqliteStore(Database database, bool readOnly) : _database(std::move(database)), _readOnly(readOnly) {}
  ~SqliteStore() override {
    // Statements go before the connection they were prepared on.
    _statements.clear();
    _database.reset();
  }
  StoreKind Kind() const override { return StoreKind::Sqlite; }

  /// Keeps the folder the connection opened its file through, and the file held from saves.
  void Hold(std::unique_ptr<HeldRepositoryFile> held, FileDescriptor folder) {
    _held = std::move(held);
    _folder = std::move(folder);
  }

  Contents Identify(std::int64_t& version, std::string& error) override {
    // The tables and the header read in one snapshot: another process may be making the schema.
    if (!sqlite3_get_autocommit(_database.get())) return IdentifyNow(version, error);
    if (!Execute("BEGIN", {}, nullptr, error)) return Contents::Foreign;
    const Contents contents = IdentifyNow(version, error);
    std::string ignored;
    Execute(error.empty() ? "COMMIT" : "ROLLBACK", {}, nullptr, error.empty() ? error : ignored);
    return contents;
  }

  Contents IdentifyNow(std::int64_t& version, std::string& error) {
    std::int64_t tables = 0;
    bool repository = false;
    if (!Execute(
            "SELECT name FROM sqlite_master WHERE type = 'table'", {},
            [&](const SqlRow& row) {
              ++tables;
              if (row.Text(0) == "repository") repository = true;
            },
            error))
      return Contents::Foreign;
    std::int64_t application = 0;
    if (!Execute(
            "PRAGMA application_id", {}, [&](const SqlRow& row) { application = row.Integer(0); }, error))
      return Contents::Foreign;
    if (tables == 0 && application == 0) return Contents::Nothing;
    // Repositories made before the application id was written have the table alone.
    if (!repository || (application != 0 && application != kApplicationId)) return Contents::Foreign;
    version = 0;
    if (!Execute(
            "SELECT version FROM repository", {}, [&](const SqlRow& row) { version = row.Integer(0); }, error))
      return Contents::Foreign;
    return Contents::Repository;
  }

  bool MarkAsRepository(std::string& error) override {
    return Execute("PRAGMA application_id = " + std::to_string(kApplicationId), {}, nullptr, error);
  }

  /// Switches the file to its write-ahead log, once. SQLite answers "locked" at once, without
  /// its busy wait, while another connection holds the file as the switch needs it: tried again
  /// until the lock timeout is out.
  bool PrepareStore(std::string& error) override {
    if (_inWal) return true;
    if (_readOnly) {
      error = "the repository file or its folder is read-only here; it can be read, not changed";
      return false;
    }
    // Settings of the connection for its writes: rows that refer to others are checked, and a
    // commit is durable once in the log.
    if (!Execute("PRAGMA foreign_keys=ON", {}, nullptr, error) ||
        !Execute("PRAGMA synchronous=NORMAL", {}, nullptr, error))
      return false;
    const auto deadline = std::chrono::steady_clock::now() + Settings().lockTimeout;
    auto pause = std::chrono::milliseconds(1);
    while (true) {
      std::string mode;
      std::string why;
      if (Execute(
              "PRAGMA journal_mode=WAL", {}, [&](const SqlRow& row) { mode = row.Text(0); }, why)) {
        _inWal = mode == "wal";
        if (!_inWal) {
          error = "the file cannot keep a write-ahead log here (journal mode " + mode + ")";
          return false;
        }
        return true;
      }
      if (!_busy || std::chrono::steady_clock::now() >= deadline) {
        error = why;
        return false;
      }
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
  }

protected:
  bool ExecuteScript(std::string_view script, std::string& error) override {
    _busy = false;
    const std::string text(script);
    if (sqlite3_exec(_database.get(), text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    error = Reason();
    return false;
  }

  bool Execute(std::string_view sql, std::initializer_list<SqlValue> values, const RowHandler& row,
               std::string& error) override {
    _busy = false;
    sqlite3_stmt* statement = Prepared(sql, error);
    if (!statement) return false;
    int index = 1;
    for (const SqlValue& value : values) {
      int bound = SQLITE_OK;
      if (const auto* number = std::get_if<std::int64_t>(&value)) {
        bound = sqlite3_bind_int64(statement, index, *number);
      } else if (const auto* text = std::get_if<std::string>(&value)) {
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
    auto found = _statements.find(sql);
    if (found != _statements.end()) return found->second.get();
    const std::string text = SqliteText(sql);
    sqlite3_stmt* made = nullptr;
    if (sqlite3_prepare_v3(_database.get(), text.c_str(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &made, nullptr) != SQLITE_OK) {
      error = Reason();
      sqlite3_finalize(made);
      return nullptr;
    }
    return _statements.emplace(std::string(sql), Statement(made)).first->second.get();
  }

  std::string Reason() {
    const int code = sqlite3_extended_errcode(_database.get());
    _busy = (code & 0xff) == SQLITE_BUSY;
    if (_busy) return LockWaitMessage();
    if ((code & 0xff) == SQLITE_READONLY)
      return std::string(sqlite3_errmsg(_database.get())) + " (the repository file or its folder is read-only here)";
    return sqlite3_errmsg(_database.get());
  }

  bool Fail(sqlite3_stmt* statement, std::string& error) {
    sqlite3_reset(statement);
    error = Reason();
    sqlite3_clear_bindings(statement);
    return false;
  }

  Database _database;
  /// The folder of a file opened through it; kept open while the connection uses its path.
  FileDescriptor _folder;
  bool _readOnly;
  bool _inWal = false;
  bool _busy = false;
  std::unique_ptr<HeldRepositoryFile> _held;
  std::map<std::string, Statement, std::less<>> _statements;
};

/// Whether this process may change the file `name` of `folder` and make files beside it (the log).
bool Writable(int folder, const std::string& name) {
  return ::faccessat(folder, name.c_str(), R_OK | W_OK, AT_EACCESS) == 0 &&
         ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

/// The files SQLite keeps beside a database, which a confined open must find plain too.
std::string CheckCompanions(int folder, const std::string& name) {
  for (const char* ending : {"-wal", "-shm", "-journal"}) {
    struct stat status {};
    if (::fstatat(folder, (name + ending).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(status.st_mode) || status.st_nlink > 1)
      return name + ending + " beside it is " +
             (S_ISLNK(status.st_mode)    ? "a link"
              : !S_ISREG(status.st_mode) ? KindOf(status.st_mode)
                                         : "hard-linked") +
             ", not a file of the folder alone";
  }
  return "";
}

} // namespace

std::unique_ptr<Repository::Store> OpenSqliteStore(const RepositoryAddress& address, Repository::OpenMode mode,
                                                   const ConfinedFolder* beneath, std::string& error) {
  FileDescriptor folder;
  std::string name;
  if (beneath) {
    ConfinedFolder::Failure failure = ConfinedFolder::Failure::None;
    std::string why;
    std::optional<ConfinedPlace> place = beneath->Resolve(address.file, failure, why);
    if (!place) {
      error = failure == ConfinedFolder::Failure::LeadsOutside ? "it leads outside " + beneath->Path().string() : why;
      return nullptr;
    }
    folder = std::move(place->folder);
    name = place->name;
  } else {
    folder = FileDescriptor(::open(address.file.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    name = address.file.filename().string();
    if (!folder.IsOpen()) {
      error = errno == ENOENT ? "no such repository file" : std::strerror(errno);
      return nullptr;
    }
  }
  struct stat status {};
  // Beneath a confined folder the name is no link (its links are resolved); elsewhere SQLite
  // follows a link, and so does this look.
  const bool exists = ::fstatat(folder.Get(), name.c_str(), &status, beneath ? AT_SYMLINK_NOFOLLOW : 0) == 0;
  if (!exists && errno != ENOENT) {
    error = std::strerror(errno);
    return nullptr;
  }
  if (!exists && mode == Repository::OpenMode::Existing) {
    error = "no such repository file";
    return nullptr;
  }
  if (exists && !S_ISREG(status.st_mode)) {
    error = std::string("it is ") + KindOf(status.st_mode) + ", not a database file";
    return nullptr;
  }
  if (beneath && exists && status.st_nlink > 1) {
    const auto others = static_cast<unsigned long>(status.st_nlink - 1);
    error = "it has " + std::to_string(others) + (others == 1 ? " other hard link" : " other hard links") +
            ", which may lead outside " + beneath->Path().string();
    return nullptr;
  }
  if (beneath) {
    if (std::string companion = CheckCompanions(folder.Get(), name); !companion.empty()) {
      error = companion;
      return nullptr;
    }
  }
  const bool readOnly = exists && mode == Repository::OpenMode::Existing && !Writable(folder.Get(), name);
  const std::string path =
      beneath ? "/proc/self/fd/" + std::to_string(folder.Get()) + "/" + name : address.file.string();
  const char* vfs = beneath ? ConfinedVfs() : nullptr;
  if (beneath && !vfs) {
    error = "the confined file system layer could not be set up";
    return nullptr;
  }

  // Read-only, the file is read as it is and nothing is made beside it: through the log files a
  // writer left (a writer is at work), else as immutable (no writer is: the last one to close
  // removes them).
  struct stat wal {};
  const bool logBeside = ::fstatat(folder.Get(), (name + "-wal").c_str(), &wal, 0) == 0;
  const bool immutable = readOnly && !logBeside;
  int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI | (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
  if (mode == Repository::OpenMode::Create) flags |= SQLITE_OPEN_CREATE;
  const std::string uri = "file:" + UriPath(path) + (immutable ? "?immutable=1" : readOnly ? "?mode=ro" : "");
  sqlite3* opened = nullptr;
  const int result = sqlite3_open_v2(uri.c_str(), &opened, flags, vfs);
  Database database(opened);
  if (result != SQLITE_OK) {
    error = database ? sqlite3_errmsg(database.get()) : sqlite3_errstr(result);
    return nullptr;
  }
  sqlite3_extended_result_codes(database.get(), 1);
  sqlite3_busy_timeout(database.get(), static_cast<int>(Settings().lockTimeout.count()));
  auto store = std::make_unique<SqliteStore>(std::move(database), readOnly);
  struct stat folderStatus {};
  struct stat fileStatus {};
  if (::fstat(folder.Get(), &folderStatus) == 0 && ::fstatat(folder.Get(), name.c_str(), &fileStatus, 0) == 0)
    store->Hold(std::make_unique<HeldRepositoryFile>(folderStatus, fileStatus, name, address.url), std::move(folder));
  else
    store->Hold(nullptr, std::move(folder));
  return store;
}

} // namespace qor
