// Sessions that meet at a repository: many first imports into a new SQLite file at once, imports of
// one root into PostgreSQL at once, and a commit that finds another session's lock held. Each ends
// as documented: imports wait for each other, the second import of a root gets the repository's own
// refusal, and a lock held too long makes both stores give up after the same time with the same
// message. All through the real zundrel program.
#include "RepositoryTestSupport.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace {

using namespace zundrel::testing;

/// Imports that start together into a new file, and how many times. A round's imports queue for one
/// write lock, and the last of them waits for all the others: rounds of 20 keep that wait within a
/// few seconds on two loaded cores, the sanitized build too, far below the lock timeout, while 16
/// rounds make as many first imports meet as ever.
constexpr int kImports = 20;
constexpr int kRounds = 16;
/// PostgreSQL's throwaway cluster takes 60 connections.
constexpr int kServerImports = 40;
constexpr int kServerRounds = 5;

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Model(const std::string& root) {
  return R"({"format": "zundrel-model", "version": 1, "root": {"id": ")" + root +
         R"(", "parameters": [{"id": "Length", "type": "LengthParameter", "value": 0.1}]}})";
}

struct Outcome {
  int status = -1;
  std::string messages;
};

/// Runs one zundrel per argument list, all released at the same moment; answers each one's status
/// and what it printed. A run still going after `limit` seconds is killed (status -1).
std::vector<Outcome> RunTogether(const std::vector<std::vector<std::string>>& runs, const std::filesystem::path& folder,
                                 const std::vector<std::string>& environment = {}, unsigned limit = 120,
                                 const std::function<void(const std::vector<pid_t>&)>& meanwhile = nullptr) {
  int gate[2];
  EXPECT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (std::size_t index = 0; index < runs.size(); ++index) {
    const std::string output = (folder / ("run" + std::to_string(index) + ".out")).string();
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(gate[1]);
      char released = 0;
      // Every child waits here until the gate closes: then they start at once.
      while (::read(gate[0], &released, 1) > 0) {
      }
      const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(out, 2);
      for (const std::string& setting : environment)
        ::putenv(const_cast<char*>(setting.c_str()));
      ::alarm(limit);
      std::vector<std::string> words{ZUNDREL_PROGRAM};
      words.insert(words.end(), runs[index].begin(), runs[index].end());
      std::vector<char*> argv;
      for (std::string& word : words)
        argv.push_back(word.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    children.push_back(child);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  if (meanwhile) meanwhile(children);
  std::vector<Outcome> outcomes;
  for (std::size_t index = 0; index < children.size(); ++index) {
    int status = 0;
    ::waitpid(children[index], &status, 0);
    outcomes.push_back(
        {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(folder / ("run" + std::to_string(index) + ".out"))});
  }
  return outcomes;
}

bool SameFile(const std::filesystem::path& path, const struct stat& file) {
  struct stat found {};
  return ::stat(path.c_str(), &found) == 0 && found.st_dev == file.st_dev && found.st_ino == file.st_ino;
}

/// Whether `child` runs zundrel and has `file` open, or has ended and never will. Before its exec a
/// child still holds the descriptors of the test's own connections: those do not count.
bool HasOpened(pid_t child, const std::filesystem::path& file) {
  siginfo_t ended{};
  if (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid == child)
    return true;
  struct stat program {};
  struct stat database {};
  if (::stat(ZUNDREL_PROGRAM, &program) != 0 || ::stat(file.c_str(), &database) != 0) return true;
  const std::filesystem::path process = "/proc/" + std::to_string(child);
  if (!SameFile(process / "exe", program)) return false;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(process / "fd", error))
    if (SameFile(entry.path(), database)) return true;
  return false;
}

/// A new database (no table yet, not yet in its write-ahead log) that a first connection is writing
/// to for a while, as the first import is while it switches the file to the log: the moment at which
/// another connection's switch cannot have the file, and SQLite says so at once, whatever its busy
/// timeout.
class FirstWriter {
public:
  explicit FirstWriter(const std::filesystem::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &_database), SQLITE_OK);
    // Its commit waits for the imports that are reading, as another program's would: a commit
    // refused at once would keep its lock until the end of the round, and every import waiting.
    sqlite3_busy_timeout(_database, 30000);
    EXPECT_EQ(sqlite3_exec(_database, "PRAGMA user_version = 7; BEGIN IMMEDIATE", nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  ~FirstWriter() { sqlite3_close(_database); }
  void Finish() { EXPECT_EQ(sqlite3_exec(_database, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK); }

private:
  sqlite3* _database = nullptr;
};

TEST(FirstConnections, ImportsIntoANewSqliteFileAllWaitTheirTurn) {
  ScratchFolder folder;
  std::vector<std::string> models;
  for (int index = 0; index < kImports; ++index) {
    models.push_back((folder.Path() / ("p" + std::to_string(index) + ".zmodel.json")).string());
    std::ofstream(models.back()) << Model("P" + std::to_string(index));
  }
  int failed = 0;
  std::string first;
  for (int round = 0; round < kRounds; ++round) {
    const std::filesystem::path file = folder.Path() / ("round" + std::to_string(round) + ".db");
    const std::string url = "sqlite:" + file.string();
    std::vector<std::vector<std::string>> runs;
    for (const std::string& model : models)
      runs.push_back({"import", model, url});
    // Every other round, one more first connection is still writing when the imports start, and
    // until each of them has the file open: each one's switch to the log meets the writer's lock.
    std::optional<FirstWriter> writer;
    if (round % 2 == 1) writer.emplace(file);
    std::size_t imported = 0;
    for (const Outcome& outcome : RunTogether(runs, folder.Path(), {}, 120, [&](const std::vector<pid_t>& children) {
           if (!writer) return;
           for (const pid_t child : children)
             while (!HasOpened(child, file))
               std::this_thread::sleep_for(std::chrono::milliseconds(1));
           writer->Finish();
         })) {
      if (outcome.status == 0) {
        ++imported;
        continue;
      }
      ++failed;
      if (first.empty()) first = outcome.messages;
    }
    std::string error;
    std::optional<qor::RepositoryAddress> address = qor::ParseRepositoryUrl(url, ".", error);
    ASSERT_TRUE(address) << error;
    std::shared_ptr<qor::Repository> repository =
        qor::Repository::Open(*address, qor::Repository::OpenMode::Existing, error);
    ASSERT_NE(repository, nullptr) << error;
    EXPECT_EQ(repository->Roots(error).size(), imported) << "round " << round << ": " << error;
  }
  EXPECT_EQ(failed, 0) << "of " << kImports * kRounds << " imports failed, the first saying: " << first;
}

TEST(FirstConnections, ImportsOfOneRootIntoPostgresqlAtOnceGiveTheRepositorysOwnRefusal) {
  ASSERT_TRUE(Cluster().Running()) << Cluster().Error();
  ScratchFolder folder;
  const std::string model = (folder.Path() / "bracket.zmodel.json").string();
  std::ofstream(model) << Model("Bracket");
  for (int round = 0; round < kServerRounds; ++round) {
    const std::string url = Cluster().NewDatabase();
    ASSERT_FALSE(url.empty());
    const std::vector<std::vector<std::string>> runs(kServerImports, {"import", model, url});
    int imported = 0;
    for (const Outcome& outcome : RunTogether(runs, folder.Path())) {
      if (outcome.status == 0) {
        ++imported;
        continue;
      }
      EXPECT_EQ(outcome.status, 2);
      EXPECT_EQ(outcome.messages, "cannot import Bracket into " + url + ": it already holds a product Bracket\n");
    }
    EXPECT_EQ(imported, 1) << "round " << round;
  }
}

// ---- A lock held by another session ----

/// Holds the lock a commit to the product Bracket needs, from a connection of its own.
class HeldLock {
public:
  virtual ~HeldLock() = default;
};

class SqliteLock final : public HeldLock {
public:
  explicit SqliteLock(const std::filesystem::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &_database), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(_database, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~SqliteLock() override {
    sqlite3_exec(_database, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(_database);
  }

private:
  sqlite3* _database = nullptr;
};

class PostgresLock final : public HeldLock {
public:
  explicit PostgresLock(const std::string& url) : _connection(PQconnectdb(url.c_str())) {
    EXPECT_EQ(PQstatus(_connection), CONNECTION_OK) << PQerrorMessage(_connection);
    for (const char* sql : {"BEGIN", "SELECT last_revision FROM products WHERE root = 'Bracket' FOR UPDATE"}) {
      PGresult* result = PQexec(_connection, sql);
      EXPECT_TRUE(PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK)
          << PQerrorMessage(_connection);
      PQclear(result);
    }
  }
  ~PostgresLock() override { PQfinish(_connection); }

private:
  PGconn* _connection;
};

template <class Kind> class HeldLockTest : public RepositoryFixture {
protected:
  ScratchFolder folder;
};

using StoreKinds = ::testing::Types<SqliteKind, PostgresKind>;
TYPED_TEST_SUITE(HeldLockTest, StoreKinds, StoreNames);

TYPED_TEST(HeldLockTest, ACommitGivesUpAfterTheLockTimeoutWithTheMessageOfBothStores) {
  const std::string url = TypeParam::NewRepository(this->folder);
  ASSERT_FALSE(url.empty());
  ImportModel(url, Model("Bracket"));
  std::unique_ptr<HeldLock> lock;
  if (TypeParam::kKind == qor::StoreKind::Sqlite)
    lock = std::make_unique<SqliteLock>(this->folder.Path() / "team.db");
  else
    lock = std::make_unique<PostgresLock>(url);
  const std::filesystem::path journal = this->folder.Path() / "edit.zjl";
  std::ofstream(journal) << "model " + url +
                                "#Bracket\nlocale keys\nselect Bracket/Length\nedit\n"
                                "type PlmParamValueEditor \"20\"\nok\n";
  const auto started = std::chrono::steady_clock::now();
  // Today's default would wait a minute; the test's limit ends a run that waits for ever.
  const std::vector<Outcome> outcomes = RunTogether({{"replay", "--write-anywhere", journal.string()}},
                                                    this->folder.Path(), {"ZUNDREL_LOCK_TIMEOUT=1"}, 30);
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].status, 2) << outcomes[0].messages;
  EXPECT_NE(outcomes[0].messages.find(":6: cannot commit QORPLMParmEditCmd to " + qor::MaskPassword(url) +
                                      "#Bracket: another session kept the repository locked for longer than 1 s, "
                                      "the longest a session waits (ZUNDREL_LOCK_TIMEOUT); nothing was written, "
                                      "try again\n"),
            std::string::npos)
      << outcomes[0].messages;
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  lock.reset();
  OpenedProduct reader = OpenProduct(url, "Bracket", "reader");
  ASSERT_NE(reader.repository, nullptr);
  std::string error;
  EXPECT_EQ(reader.repository->Head("Bracket", error), 1) << "nothing was committed";
}

} // namespace
