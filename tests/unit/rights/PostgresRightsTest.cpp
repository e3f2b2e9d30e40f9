// The schema `zundrel init` makes on PostgreSQL, as a reader, an editor and a releaser log in:
// what each may not do is refused by the server itself (with its SQLSTATE), history rows stay as
// written whoever asks, and authors are the logins, whatever a client sends.
#include "PostgresCluster.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using zundrel::testing::PostgresCluster;

PostgresCluster& Cluster() {
  static PostgresCluster cluster;
  return cluster;
}

/// A connection as one login; each Run answers "" on success, else the SQLSTATE and message.
class Login {
public:
  Login(const std::string& url, const std::string& user) {
    std::string conninfo = url;
    const std::size_t at = conninfo.find("user=");
    conninfo.replace(at, conninfo.find('&', at) == std::string::npos ? std::string::npos : conninfo.find('&', at) - at,
                     "user=" + user);
    _connection = PQconnectdb(conninfo.c_str());
  }
  ~Login() { PQfinish(_connection); }
  Login(const Login&) = delete;
  Login& operator=(const Login&) = delete;

  bool Connected() const { return PQstatus(_connection) == CONNECTION_OK; }
  std::string Error() const { return PQerrorMessage(_connection); }

  std::string Run(const std::string& sql) {
    PGresult* result = PQexec(_connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    std::string outcome;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
      outcome = std::string(state ? state : "?????") + " " + PQresultErrorMessage(result);
    }
    PQclear(result);
    return outcome;
  }
  /// The first column of the first row of a query, or "" when there is none.
  std::string Value(const std::string& sql) {
    PGresult* result = PQexec(_connection, sql.c_str());
    std::string value =
        PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0 ? PQgetvalue(result, 0, 0) : "";
    PQclear(result);
    return value;
  }

private:
  PGconn* _connection = nullptr;
};

/// The SQLSTATE of a refusal: the first five characters of what Run answers.
std::string StateOf(const std::string& outcome) {
  return outcome.substr(0, 5);
}

/// zundrel run as `login` would run it: each URL of `arguments` that names the test's database is
/// given as that login.
zundrel_test::ProgramRun ZundrelAs(const std::string& login, std::vector<std::string> arguments) {
  for (std::string& argument : arguments)
    if (argument.starts_with("postgresql:")) argument = PostgresCluster::AsLogin(argument, login);
  return zundrel_test::RunProgram(ZUNDREL_PROGRAM, arguments);
}

constexpr const char* kPlate = R"({"format": "zundrel-model", "version": 1, "root": {"id": "Plate", "title": "Plate",
  "parameters": [{"id": "Length", "type": "LengthParameter", "title": "Length", "value": 0.0125, "displayUnit": "mm"}]}})";

/// The URL of a database that its owner, a plain login allowed to make roles, initialised with
/// zundrel init, with a login for each role, a product B written with SQL by the editor (a revision
/// and a version in work), and a product Plate the editor imported with zundrel; made once for the
/// program. `error` says what failed.
struct Repository {
  std::string url;
  std::string error;
};

Repository MakeRepository() {
  Repository made;
  if (!Cluster().Running()) return {"", Cluster().Error()};
  const std::string url = Cluster().NewDatabase();
  if (url.empty()) return {"", "createdb failed"};
  const std::size_t start = std::string("postgresql:///").size();
  const std::string database = url.substr(start, url.find('?') - start);
  Login superuser(url, "zundrel");
  made.error =
      superuser.Run("CREATE ROLE plm_owner LOGIN CREATEROLE; ALTER DATABASE " + database + " OWNER TO plm_owner");
  if (made.error.empty()) {
    const zundrel_test::ProgramRun init = ZundrelAs("plm_owner", {"init", url});
    if (init.status != 0) made.error = "zundrel init: " + init.errors;
  }
  if (made.error.empty())
    made.error =
        superuser.Run("CREATE ROLE alice LOGIN IN ROLE zundrel_reader; CREATE ROLE bob LOGIN IN ROLE "
                      "zundrel_editor; CREATE ROLE carol LOGIN IN ROLE zundrel_releaser; CREATE ROLE eve LOGIN");
  // The author and time a client sends are not what is kept.
  if (made.error.empty())
    made.error = Login(url, "bob")
                     .Run("BEGIN;"
                          "INSERT INTO products VALUES ('B', '{}', 1);"
                          "INSERT INTO lines VALUES ('B', '', 1, 1, NULL, 'mallory', 'then');"
                          "INSERT INTO revisions (root, revision, line, author, login, committed_at, command) "
                          "VALUES ('B', 1, '', 'mallory', 'mallory', '1999-01-01T00:00:00.000Z', 'import');"
                          "INSERT INTO nodes VALUES ('B', '', 'B', NULL, 'object', 0, '{}', 1, 1);"
                          "INSERT INTO changes VALUES ('B', 1, 0, 'parameter', 'B/x', '{}', '{}');"
                          "INSERT INTO versions VALUES ('B', 'v1', 1, '', 'mallory', 'then');"
                          "INSERT INTO version_states VALUES ('B', 'v1', 0, 'in work', 'mallory', 'mallory', 'then');"
                          "COMMIT");
  if (made.error.empty()) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zundrel-rights";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "plate.zmodel.json") << kPlate;
    const zundrel_test::ProgramRun import = ZundrelAs("bob", {"import", (folder / "plate.zmodel.json").string(), url});
    if (import.status != 0) made.error = "zundrel import: " + import.errors;
  }
  if (made.error.empty()) made.url = url;
  return made;
}

class PostgresRightsTest : public testing::Test {
protected:
  void SetUp() override {
    static const Repository repository = MakeRepository();
    ASSERT_TRUE(repository.error.empty()) << repository.error;
    _url = repository.url;
  }

  /// Replays, as `login`, a journal that sets Plate/Length of `point` ("", "@trial") to `millimetres`.
  zundrel_test::ProgramRun EditAs(const std::string& login, const std::string& point, const std::string& millimetres,
                                  std::vector<std::string> options = {}) {
    const std::filesystem::path folder = zundrel_test::TestFolder("journal");
    std::ofstream(folder / "edit.zjl") << "model " << PostgresCluster::AsLogin(_url, login) << "#Plate" << point
                                       << "\nlocale keys\nselect Plate/Length\nedit\ntype PlmParamValueEditor \""
                                       << millimetres << "\"\nok\n";
    options.insert(options.end(), {"replay", "--write-anywhere", (folder / "edit.zjl").string()});
    return ZundrelAs(login, options);
  }

  std::string _url;
};

TEST_F(PostgresRightsTest, AuthorsAndTimesAreTheServersOwn) {
  Login alice(_url, "alice");
  EXPECT_EQ(alice.Value("SELECT author || ' ' || login FROM revisions WHERE revision = 1"), "bob bob");
  EXPECT_EQ(alice.Value("SELECT created_by FROM versions"), "bob");
  EXPECT_EQ(alice.Value("SELECT created_by FROM lines"), "bob");
  EXPECT_EQ(alice.Value("SELECT changed_by FROM version_states"), "bob");
  const std::string time = alice.Value("SELECT committed_at FROM revisions WHERE revision = 1");
  EXPECT_EQ(time.size(), std::string("2026-12-25T10:31:02.125Z").size()) << time;
  EXPECT_NE(time.rfind("1999", 0), 0u) << time;
}

struct Refusal {
  const char* name;
  const char* login;
  const char* sql;
  const char* state; // the SQLSTATE the server answers
  friend void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }
};

class PostgresRefusalTest : public PostgresRightsTest, public testing::WithParamInterface<Refusal> {};

TEST_P(PostgresRefusalTest, ComesFromTheServer) {
  Login login(_url, GetParam().login);
  ASSERT_TRUE(login.Connected()) << login.Error();
  // Each inside a transaction rolled back, so that what the server allowed by mistake stays out.
  ASSERT_EQ(login.Run("BEGIN"), "");
  const std::string outcome = login.Run(GetParam().sql);
  login.Run("ROLLBACK");
  EXPECT_EQ(StateOf(outcome), GetParam().state) << outcome;
}

// 42501 insufficient_privilege: no grant, a row-level security policy, or history's own trigger;
// 23514 check_violation; 23505 unique_violation.
INSTANTIATE_TEST_SUITE_P(
    Logins, PostgresRefusalTest,
    testing::Values(
        Refusal{"ReaderCommits", "alice",
                "INSERT INTO revisions (root, revision, line, author, login, committed_at, command) "
                "VALUES ('B', 2, '', 'alice', 'alice', 't', 'edit')",
                "42501"},
        Refusal{"ReaderWritesTheProduct", "alice", "UPDATE nodes SET entry = '{\"id\":\"B\"}'", "42501"},
        Refusal{"ReaderMakesAVersion", "alice", "INSERT INTO versions VALUES ('B', 'v2', 1, '', 'alice', 't')",
                "42501"},
        Refusal{"OutsiderReads", "eve", "SELECT * FROM revisions", "42501"},
        Refusal{"EditorReleases", "bob",
                "INSERT INTO version_states VALUES ('B', 'v1', 1, 'released', 'bob', 'bob', 't')", "42501"},
        Refusal{"EditorChangesHistory", "bob", "UPDATE revisions SET author = 'mallory'", "42501"},
        Refusal{"EditorDeletesHistory", "bob", "DELETE FROM changes", "42501"},
        Refusal{"ReleaserChangesAVersion", "carol", "UPDATE versions SET revision = 1", "42501"},
        Refusal{"ReleaserDeletesAState", "carol", "DELETE FROM version_states", "42501"},
        Refusal{"OwnerChangesHistory", "plm_owner", "UPDATE revisions SET command = 'nothing'", "42501"},
        Refusal{"OwnerDeletesAVersion", "plm_owner", "DELETE FROM versions", "42501"},
        Refusal{"OwnerTruncatesHistory", "plm_owner", "TRUNCATE changes", "42501"},
        Refusal{"SuperuserChangesHistory", "zundrel", "UPDATE changes SET new_state = '[]'", "42501"},
        Refusal{"ReleaserMovesBack", "carol",
                "INSERT INTO version_states VALUES ('B', 'v1', 1, 'in work', 'carol', 'carol', 't')", "23514"},
        Refusal{"NameOfDigits", "bob", "INSERT INTO versions VALUES ('B', '12', 1, '', 'bob', 't')", "23514"},
        Refusal{"NameWithAtSign", "bob", "INSERT INTO lines VALUES ('B', 'a@b', 1, 1, 1, 'bob', 't')", "23514"},
        Refusal{"BranchNamedAsAVersion", "bob", "INSERT INTO lines VALUES ('B', 'v1', 1, 1, 1, 'bob', 't')", "23505"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

/// A command of zundrel that the server refuses the login, and what the refusal says.
struct CommandRefusal {
  const char* name;
  const char* login;
  std::vector<std::string> arguments; // "#ROOT..." stands for the product's address
  const char* message;
  friend void PrintTo(const CommandRefusal& c, std::ostream* out) { *out << c.name; }
};

class PostgresCommandRefusalTest : public PostgresRightsTest, public testing::WithParamInterface<CommandRefusal> {};

TEST_P(PostgresCommandRefusalTest, IsTheServersWithItsState) {
  std::vector<std::string> arguments = GetParam().arguments;
  for (std::string& argument : arguments)
    if (argument.starts_with("#")) argument = _url + argument;
  const zundrel_test::ProgramRun run = ZundrelAs(GetParam().login, arguments);
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_TRUE(zundrel_test::Contains(run.errors, GetParam().message)) << run.errors;
}

// The client asks nothing of the rights: each refusal is the server's, its SQLSTATE in the message.
INSTANTIATE_TEST_SUITE_P(
    Logins, PostgresCommandRefusalTest,
    testing::Values(
        CommandRefusal{"ReaderBranches",
                       "alice",
                       {"branch", "#Plate", "mine"},
                       "permission denied for table products (SQLSTATE 42501)"},
        CommandRefusal{"ReaderMakesAVersion",
                       "alice",
                       {"version", "#Plate", "mine"},
                       "permission denied for table products (SQLSTATE 42501)"},
        CommandRefusal{"ReaderReverts",
                       "alice",
                       {"revert", "#Plate", "1"},
                       "permission denied for table products (SQLSTATE 42501)"},
        CommandRefusal{"EditorReleases",
                       "bob",
                       {"release", "#B@v1"},
                       "new row violates row-level security policy for table \"version_states\" (SQLSTATE 42501)"},
        CommandRefusal{
            "OutsiderShows", "eve", {"show", "#Plate"}, "permission denied for table repository (SQLSTATE 42501)"},
        CommandRefusal{"AnAuthorSent",
                       "bob",
                       {"--author", "mallory", "version", "#Plate", "forged"},
                       "on PostgreSQL the author is the login that connects, never a name sent"}),
    [](const testing::TestParamInfo<CommandRefusal>& info) { return std::string(info.param.name); });

TEST_F(PostgresRightsTest, TheCommandsOfEachRoleAreSignedByItsLogin) {
  // A reader's commit is refused by the server, the journal stops and nothing is written.
  const zundrel_test::ProgramRun reader = EditAs("alice", "", "20");
  EXPECT_EQ(reader.status, 2) << reader.out;
  EXPECT_TRUE(zundrel_test::Contains(reader.errors, "permission denied for table products (SQLSTATE 42501)"))
      << reader.errors;
  const zundrel_test::ProgramRun forged = EditAs("bob", "", "20", {"--author", "mallory"});
  EXPECT_EQ(forged.status, 2) << forged.out;
  EXPECT_TRUE(zundrel_test::Contains(forged.errors, "--author mallory is refused")) << forged.errors;

  ASSERT_EQ(ZundrelAs("bob", {"version", _url + "#Plate", "plate-v1"}).status, 0);
  ASSERT_EQ(ZundrelAs("bob", {"branch", _url + "#Plate", "trial"}).status, 0);
  const zundrel_test::ProgramRun edit = EditAs("bob", "@trial", "20");
  ASSERT_EQ(edit.status, 0) << edit.out << edit.errors;
  const zundrel_test::ProgramRun merged = ZundrelAs("carol", {"merge", _url + "#Plate@trial"});
  ASSERT_EQ(merged.status, 0) << merged.errors;
  const zundrel_test::ProgramRun released = ZundrelAs("carol", {"release", _url + "#Plate@plate-v1"});
  ASSERT_EQ(released.status, 0) << released.errors;

  Login alice(_url, "alice");
  EXPECT_EQ(alice.Value("SELECT string_agg(author || '/' || login, ' ' ORDER BY revision) FROM revisions "
                        "WHERE root = 'Plate'"),
            "bob/bob bob/bob carol/carol");
  EXPECT_EQ(alice.Value("SELECT string_agg(changed_by, ' ' ORDER BY seq) FROM version_states WHERE root = 'Plate'"),
            "bob carol");
  EXPECT_EQ(alice.Value("SELECT created_by FROM lines WHERE root = 'Plate' AND name = 'trial'"), "bob");
  const zundrel_test::ProgramRun history = ZundrelAs("alice", {"history", _url + "#Plate", "Plate/Length"});
  EXPECT_TRUE(zundrel_test::Contains(history.out, "carol  merge trial  from branch trial: revision 2, bob at "))
      << history.out << history.errors;
  // What the commands wrote is history like any: no login changes it.
  for (const char* login : {"bob", "carol", "plm_owner"}) {
    Login someone(_url, login);
    EXPECT_EQ(StateOf(someone.Run("UPDATE revisions SET author = 'mallory' WHERE root = 'Plate'")), "42501") << login;
    EXPECT_EQ(StateOf(someone.Run("DELETE FROM version_states WHERE root = 'Plate'")), "42501") << login;
  }
}

TEST_F(PostgresRightsTest, EachRoleDoesWhatItMay) {
  Login alice(_url, "alice");
  EXPECT_EQ(alice.Run("SELECT * FROM nodes; SELECT * FROM version_states"), "");
  Login bob(_url, "bob");
  ASSERT_EQ(bob.Run("BEGIN"), "");
  EXPECT_EQ(bob.Run("UPDATE nodes SET entry = '{\"id\":\"B\",\"title\":\"b\"}', version = 2;"
                    "INSERT INTO revisions (root, revision, line, parent, author, login, committed_at, command) "
                    "VALUES ('B', 2, '', 1, 'bob', 'bob', 't', 'edit');"
                    "INSERT INTO lines VALUES ('B', 'trial', 2, 1, 2, 'bob', 't');"
                    "UPDATE lines SET head = 2 WHERE name = ''"),
            "");
  bob.Run("ROLLBACK");
  Login carol(_url, "carol");
  ASSERT_EQ(carol.Run("BEGIN"), "");
  EXPECT_EQ(carol.Run("INSERT INTO version_states VALUES ('B', 'v1', 1, 'released', 'x', 'x', 't')"), "");
  EXPECT_EQ(carol.Value("SELECT changed_by FROM version_states WHERE seq = 1"), "carol");
  EXPECT_EQ(carol.Run("INSERT INTO version_states VALUES ('B', 'v1', 2, 'obsolete', 'x', 'x', 't')"), "");
  carol.Run("ROLLBACK");
}

} // namespace
