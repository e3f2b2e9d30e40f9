// Products in an SQLite repository: committing an edit's OK against one plain SQLite transaction
// that writes the same rows, and opening a product of 100,000 parameters from the repository
// against loading the same model file. Each pair is timed in turns, so that a machine slowed by
// other work slows both alike. The same commit and opening on PostgreSQL when
// ZUNDREL_BENCH_POSTGRESQL names an empty database (bench/report starts a cluster of its own for
// them); their peers, pgbench and psql, are run by bench/report as whole processes.
#include "BenchSession.h"
#include "BenchStatistics.h"
#include "ModelTexts.h"

#include "Platform/Facts.h"
#include "Platform/ProductChanges.h"
#include "Platform/ProductModel.h"
#include "Platform/Repository.h"
#include "Platform/Settings.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

using bench::Median;

/// A folder of the process's own, removed at its end.
class Scratch {
public:
  Scratch() {
    std::string folder = (std::filesystem::temp_directory_path() / "zundrel-repo-bench-XXXXXX").string();
    if (mkdtemp(folder.data())) _folder = folder;
  }
  ~Scratch() {
    if (!_folder.empty()) std::filesystem::remove_all(_folder);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  bool Ok() const { return !_folder.empty(); }
  std::filesystem::path operator/(const std::string& name) const { return _folder / name; }

private:
  std::filesystem::path _folder;
};

Scratch& Folder() {
  static Scratch folder;
  return folder;
}

/// The platform's session settings that products are loaded with.
void UseSessionSettings() {
  static qor::SessionSettings settings;
  qor::SetCurrentSessionSettings(&settings);
}

/// The repository of `url` holding the product of `text` as revision 1.
std::shared_ptr<qor::Repository> ImportInto(const std::string& url, const std::string& text, std::string& error) {
  std::unique_ptr<qor::Product> product = qor::Product::LoadFromText(text, "bench.zmodel.json", error);
  if (!product) return nullptr;
  std::optional<qor::RepositoryAddress> address = qor::ParseRepositoryUrl(url, ".", error);
  std::shared_ptr<qor::Repository> repository =
      address ? qor::Repository::Open(*address, qor::Repository::OpenMode::Create, error) : nullptr;
  // The repository's own author: the user name on SQLite, the login on PostgreSQL (which refuses
  // any other name).
  if (!repository || !repository->Import(*product, "", error)) return nullptr;
  return repository;
}

/// A repository at `file` (made anew) holding the product of `text` as revision 1.
std::shared_ptr<qor::Repository> ImportInto(const std::filesystem::path& file, const std::string& text,
                                            std::string& error) {
  std::filesystem::remove(file);
  return ImportInto("sqlite:" + file.string(), text, error);
}

/// The empty database the PostgreSQL benchmarks import into, "" when none is given.
std::string PostgresqlUrl() {
  const char* url = std::getenv("ZUNDREL_BENCH_POSTGRESQL");
  return url ? url : "";
}

/// The flat product of `count` parameters under the root `root`: each PostgreSQL benchmark imports
/// a product of its own into the one database.
std::string FlatProductNamed(int count, const std::string& root) {
  std::string text = bench::FlatProduct(count).text;
  const std::string named = R"("root":{"id":"Bracket")";
  text.replace(text.find(named), named.size(), R"("root":{"id":")" + root + '"');
  return text;
}

/// A connection of its own to an SQLite file, set up as the repository sets up its own (WAL,
/// synchronous=NORMAL, foreign keys), with the statements of one revision's rows prepared once.
class PlainTransaction {
public:
  PlainTransaction(const std::filesystem::path& file, std::string& error) {
    if (sqlite3_open_v2(file.c_str(), &_database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
        !Execute("PRAGMA journal_mode=WAL") || !Execute("PRAGMA synchronous=NORMAL") ||
        !Execute("PRAGMA foreign_keys=ON") ||
        !Prepare(_revision, "INSERT INTO revisions (root, revision, line, parent, author, login, committed_at, "
                            "command) VALUES (?1, ?2, '', ?2 - 1, ?3, ?3, ?4, ?5)") ||
        !Prepare(_node, "UPDATE nodes SET entry = ?3, version = ?4 WHERE root = ?1 AND line = '' AND path = ?2") ||
        !Prepare(_change, "INSERT INTO changes (root, revision, seq, kind, path, old_state, new_state) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)") ||
        !Prepare(_write, "INSERT INTO writes (root, revision, seq, path, operation, arguments, result) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)") ||
        !Prepare(_head, "UPDATE lines SET head = ?2 WHERE root = ?1 AND name = ''") ||
        !Prepare(_last, "UPDATE products SET last_revision = ?2 WHERE root = ?1"))
      error = _database ? sqlite3_errmsg(_database) : "cannot open the plain database";
  }
  ~PlainTransaction() {
    for (sqlite3_stmt* statement : {_revision, _node, _change, _write, _head, _last})
      sqlite3_finalize(statement);
    sqlite3_close_v2(_database);
  }
  PlainTransaction(const PlainTransaction&) = delete;
  PlainTransaction& operator=(const PlainTransaction&) = delete;

  /// The rows a revision that changes one parameter writes: the revision, the parameter's row, its
  /// change row, its write records, the line's head and the product's last revision; in one
  /// transaction.
  struct Rows {
    std::string root;
    std::string path;
    std::string oldEntry;
    std::string newEntry;
    std::vector<std::pair<std::string, std::string>> writes; // operation, arguments
  };

  /// Writes the rows as revision `revision`; the time taken, or a negative number with `error` set.
  double Commit(const Rows& rows, std::int64_t revision, std::string& error) {
    const Clock::time_point start = Clock::now();
    bool done = Execute("BEGIN IMMEDIATE");
    done = done && Step(_revision, [&](sqlite3_stmt* statement) {
             Bind(statement, 1, rows.root);
             sqlite3_bind_int64(statement, 2, revision);
             Bind(statement, 3, _author);
             Bind(statement, 4, _time);
             Bind(statement, 5, _command);
           });
    done = done && Step(_node, [&](sqlite3_stmt* statement) {
             Bind(statement, 1, rows.root);
             Bind(statement, 2, rows.path);
             Bind(statement, 3, rows.newEntry);
             sqlite3_bind_int64(statement, 4, revision);
           });
    done = done && Step(_change, [&](sqlite3_stmt* statement) {
             Bind(statement, 1, rows.root);
             sqlite3_bind_int64(statement, 2, revision);
             sqlite3_bind_int64(statement, 3, 0);
             Bind(statement, 4, _kind);
             Bind(statement, 5, rows.path);
             Bind(statement, 6, rows.oldEntry);
             Bind(statement, 7, rows.newEntry);
           });
    std::int64_t seq = 0;
    for (const auto& [operation, arguments] : rows.writes) {
      done = done && Step(_write, [&](sqlite3_stmt* statement) {
               Bind(statement, 1, rows.root);
               sqlite3_bind_int64(statement, 2, revision);
               sqlite3_bind_int64(statement, 3, seq++);
               Bind(statement, 4, rows.path);
               Bind(statement, 5, operation);
               Bind(statement, 6, arguments);
               sqlite3_bind_int64(statement, 7, 0);
             });
    }
    for (sqlite3_stmt* head : {_head, _last})
      done = done && Step(head, [&](sqlite3_stmt* statement) {
               Bind(statement, 1, rows.root);
               sqlite3_bind_int64(statement, 2, revision);
             });
    done = done && Execute("COMMIT");
    const double seconds = SecondsSince(start);
    if (!done) {
      error = sqlite3_errmsg(_database);
      Execute("ROLLBACK");
      return -1.0;
    }
    return seconds;
  }

private:
  bool Execute(const char* sql) { return sqlite3_exec(_database, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  bool Prepare(sqlite3_stmt*& statement, const char* sql) {
    return sqlite3_prepare_v3(_database, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) == SQLITE_OK;
  }
  static void Bind(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  /// Binds with `bind`, steps once and makes the statement ready for the next use.
  template <class Binder> static bool Step(sqlite3_stmt* statement, Binder bind) {
    bind(statement);
    const int step = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return step == SQLITE_DONE;
  }

  // Bound without a copy, as the repository binds its texts: they outlive each statement.
  const std::string _author = "bench";
  const std::string _time = "2026-12-25T10:31:02.125Z";
  const std::string _command = "QORPLMParmEditCmd";
  const std::string _kind = "parameter";
  sqlite3* _database = nullptr;
  sqlite3_stmt* _revision = nullptr;
  sqlite3_stmt* _node = nullptr;
  sqlite3_stmt* _change = nullptr;
  sqlite3_stmt* _write = nullptr;
  sqlite3_stmt* _head = nullptr;
  sqlite3_stmt* _last = nullptr;
};

/// The last revision's rows as the repository wrote them, read back from its file, so that the
/// plain transaction writes texts of the very same sizes.
bool ReadRows(const std::filesystem::path& file, std::int64_t revision, PlainTransaction::Rows& rows,
              std::string& error) {
  sqlite3* database = nullptr;
  bool found = false;
  if (sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, "SELECT root, path, old_state, new_state FROM changes WHERE revision = ?1 AND seq = 0",
                       -1, &statement, nullptr);
    sqlite3_bind_int64(statement, 1, revision);
    if (sqlite3_step(statement) == SQLITE_ROW) {
      auto text = [&](int column) {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
      };
      rows.root = text(0);
      rows.path = text(1);
      rows.oldEntry = text(2);
      rows.newEntry = text(3);
      found = true;
    }
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(database, "SELECT operation, arguments FROM writes WHERE revision = ?1 ORDER BY seq", -1,
                       &statement, nullptr);
    sqlite3_bind_int64(statement, 1, revision);
    while (sqlite3_step(statement) == SQLITE_ROW)
      rows.writes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                               reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    sqlite3_finalize(statement);
  }
  if (!found) error = database ? std::string("no change row: ") + sqlite3_errmsg(database) : "cannot read the rows";
  sqlite3_close_v2(database);
  return found;
}

/// The product of 10,000 parameters that the edits are made in.
constexpr int kEditedProductSize = 10'000;
constexpr const char* kEditedParameter = "P0";

/// One edit's OK (a new value typed in the module's panel of the length at `path`, OK pressed;
/// untimed), then what that changed, with its write records, committed as one revision: the
/// commit's time in seconds, or a negative number with `error` set.
double CommitOneEdit(bench::BenchProduct& edited, qor::RepositoryProduct& hold, const std::string& path, int edit,
                     std::int64_t& revision, std::string& error) {
  qor::Product& product = edited.Product();
  const std::size_t firstFact = qor::FactCount();
  qor::ChangeRecording recording(product);
  QORVidCtl* panel = edited.OpenPanel(path);
  QORVidCtlLineEditor* value = panel ? bench::FindEditor(*panel, "PlmParamValueEditor") : nullptr;
  if (!value) {
    error = "the panel did not open";
    return -1.0;
  }
  qor::UserType(*value, edit % 2 ? "2" : "3");
  const qor::UserEventResult accepted = qor::UserAccept(*qor::FrontDialog());
  if (!accepted.done || !QORDialogEngine::Running().empty()) {
    error = "OK did not end the edit";
    return -1.0;
  }
  const qor::ProductChange change = recording.Finish();
  const qor::CommitInfo info{"", "QORPLMParmEditCmd", qor::FactsSince(firstFact), {}};
  const Clock::time_point start = Clock::now();
  const qor::CommitOutcome outcome = hold.Commit(product, change, info);
  const double seconds = SecondsSince(start);
  edited.EndCommands();
  qor::ClearFacts();
  if (!outcome.Committed()) {
    error = outcome.message;
    return -1.0;
  }
  revision = outcome.revision;
  return seconds;
}

/// The commit of an edit's OK, as a session makes it once the edit command has ended, against the
/// plain transaction of the rows that revision wrote, on a second repository file of the same
/// product.
void BM_CommitEditAgainstTransaction(benchmark::State& state) {
  if (!Folder().Ok()) return state.SkipWithError("no temporary folder");
  if (const std::string& failure = bench::PreparePlatform(); !failure.empty())
    return state.SkipWithError(failure.c_str());
  UseSessionSettings();
  std::string error;
  const std::string text = bench::FlatProduct(kEditedProductSize).text;
  const std::filesystem::path committed = Folder() / "committed.db";
  const std::filesystem::path plain = Folder() / "plain.db";
  std::shared_ptr<qor::Repository> repository = ImportInto(committed, text, error);
  if (!repository || !ImportInto(plain, text, error)) return state.SkipWithError(error.c_str());
  std::unique_ptr<qor::RepositoryProduct> hold;
  bench::BenchProduct edited(repository->Load("Bracket", hold, error));
  if (!edited.Ok()) return state.SkipWithError(error.c_str());
  PlainTransaction transaction(plain, error);
  if (!error.empty()) return state.SkipWithError(error.c_str());

  std::vector<double> commitTimes;
  std::vector<double> plainTimes;
  std::vector<double> ratios;
  PlainTransaction::Rows rows;
  std::int64_t plainRevision = 1;
  int edit = 0;
  for (auto _ : state) {
    std::int64_t revision = 0;
    const double commitSeconds =
        CommitOneEdit(edited, *hold, std::string("Bracket/") + kEditedParameter, edit++, revision, error);
    if (commitSeconds < 0) return state.SkipWithError(error.c_str());
    if (rows.path.empty() && !ReadRows(committed, revision, rows, error)) return state.SkipWithError(error.c_str());
    const double plainSeconds = transaction.Commit(rows, ++plainRevision, error);
    if (plainSeconds < 0) return state.SkipWithError(error.c_str());
    state.SetIterationTime(commitSeconds);
    commitTimes.push_back(commitSeconds);
    plainTimes.push_back(plainSeconds);
    ratios.push_back(commitSeconds / plainSeconds);
  }
  state.counters["commit_us"] = Median(commitTimes) * 1e6;
  state.counters["transaction_us"] = Median(plainTimes) * 1e6;
  state.counters["ratio"] = Median(ratios);
  const auto [low, high] = bench::RoundSpread(ratios);
  state.counters["ratio_low"] = low;
  state.counters["ratio_high"] = high;
  state.counters["write_records"] = static_cast<double>(rows.writes.size());
}
BENCHMARK(BM_CommitEditAgainstTransaction)
    ->Iterations(2'000)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

/// The same commit on PostgreSQL, one session on the server bench/report started.
void BM_CommitEditOnPostgresql(benchmark::State& state) {
  const std::string url = PostgresqlUrl();
  if (url.empty()) return state.SkipWithError("ZUNDREL_BENCH_POSTGRESQL names no database (bench/report sets it)");
  if (const std::string& failure = bench::PreparePlatform(); !failure.empty())
    return state.SkipWithError(failure.c_str());
  UseSessionSettings();
  std::string error;
  const std::string root = "Committed";
  std::shared_ptr<qor::Repository> repository = ImportInto(url, FlatProductNamed(kEditedProductSize, root), error);
  if (!repository) return state.SkipWithError(error.c_str());
  std::unique_ptr<qor::RepositoryProduct> hold;
  bench::BenchProduct edited(repository->Load(root, hold, error));
  if (!edited.Ok()) return state.SkipWithError(error.c_str());
  std::vector<double> commitTimes;
  int edit = 0;
  for (auto _ : state) {
    std::int64_t revision = 0;
    const double seconds = CommitOneEdit(edited, *hold, root + "/" + kEditedParameter, edit++, revision, error);
    if (seconds < 0) return state.SkipWithError(error.c_str());
    state.SetIterationTime(seconds);
    commitTimes.push_back(seconds);
  }
  state.counters["commit_us"] = Median(commitTimes) * 1e6;
}
BENCHMARK(BM_CommitEditOnPostgresql)->Iterations(1'000)->Repetitions(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

/// Opening the product `root` of `text` from the repository of `url` (connecting, then reading it
/// with the versions a session keeps), which `import` puts it in, against loading its model file.
template <class Import>
void MeasureOpening(benchmark::State& state, const std::string& url, const std::string& root, const std::string& text,
                    Import import) {
  if (!Folder().Ok()) return state.SkipWithError("no temporary folder");
  UseSessionSettings();
  const int count = static_cast<int>(state.range(0));
  std::string error;
  const std::filesystem::path file = Folder() / "open.zmodel.json";
  {
    std::unique_ptr<qor::Product> product = qor::Product::LoadFromText(text, "bench.zmodel.json", error);
    if (!product || !product->Save(file, error)) return state.SkipWithError(error.c_str());
  }
  if (!import(error)) return state.SkipWithError(error.c_str());
  std::optional<qor::RepositoryAddress> address = qor::ParseRepositoryUrl(url, ".", error);
  if (!address) return state.SkipWithError(error.c_str());

  std::vector<double> openTimes;
  std::vector<double> loadTimes;
  std::vector<double> ratios;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    std::unique_ptr<qor::Product> opened;
    std::unique_ptr<qor::RepositoryProduct> hold;
    {
      std::shared_ptr<qor::Repository> repository =
          qor::Repository::Open(*address, qor::Repository::OpenMode::Existing, error);
      opened = repository ? repository->Load(root, hold, error) : nullptr;
    }
    const double openSeconds = SecondsSince(start);
    if (!opened) return state.SkipWithError(error.c_str());
    opened.reset();
    hold.reset();
    start = Clock::now();
    std::unique_ptr<qor::Product> loaded = qor::Product::Load(file, error);
    const double loadSeconds = SecondsSince(start);
    if (!loaded) return state.SkipWithError(error.c_str());
    loaded.reset();
    state.SetIterationTime(openSeconds);
    openTimes.push_back(openSeconds);
    loadTimes.push_back(loadSeconds);
    ratios.push_back(openSeconds / loadSeconds);
  }
  state.counters["open_ms"] = Median(openTimes) * 1e3;
  state.counters["load_ms"] = Median(loadTimes) * 1e3;
  state.counters["ratio"] = Median(ratios);
  const auto [low, high] = bench::RoundSpread(ratios);
  state.counters["ratio_low"] = low;
  state.counters["ratio_high"] = high;
  state.SetItemsProcessed(state.iterations() * count);
}

/// A product of 100,000 parameters in an SQLite file.
void BM_OpenFromRepositoryAgainstFile(benchmark::State& state) {
  const std::string text = bench::FlatProduct(static_cast<int>(state.range(0))).text;
  const std::filesystem::path database = Folder() / "open.db";
  MeasureOpening(state, "sqlite:" + database.string(), "Bracket", text,
                 [&](std::string& error) { return ImportInto(database, text, error) != nullptr; });
}
BENCHMARK(BM_OpenFromRepositoryAgainstFile)
    ->Arg(100'000)
    ->Iterations(9)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// The same product on the PostgreSQL server bench/report started.
void BM_OpenFromPostgresqlAgainstFile(benchmark::State& state) {
  const std::string url = PostgresqlUrl();
  if (url.empty()) return state.SkipWithError("ZUNDREL_BENCH_POSTGRESQL names no database (bench/report sets it)");
  const std::string root = "Opened";
  const std::string text = FlatProductNamed(static_cast<int>(state.range(0)), root);
  MeasureOpening(state, url, root, text, [&](std::string& error) { return ImportInto(url, text, error) != nullptr; });
}
BENCHMARK(BM_OpenFromPostgresqlAgainstFile)
    ->Arg(100'000)
    ->Iterations(9)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
