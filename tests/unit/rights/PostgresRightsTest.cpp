// The schema `zundrel init` makes on PostgreSQL, as a reader, an editor and a releaser log in:
// what each may not do is refused by the server itself (with its SQLSTATE), history rows stay as
// written whoever asks, and authors are the logins, whatever a client sends.
#include "PostgresCluster.h"
#include "Revisions/RevisionSchema.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <string>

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

/// The URL of a database that its owner, a plain login allowed to make roles, initialised, with a
/// login for each role and a product with a revision and a version in work, made by the editor;
/// made once for the program. `error` says what failed.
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
  if (made.error.empty()) made.error = Login(url, "plm_owner").Run(std::string(qor::RevisionSchemaPostgres()));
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
