// The SQLite schema of branches and versions: history rows stay as written, names of branches and
// versions are checked and shared, and versions move only forward through their states.
#include "Revisions/RevisionSchema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

// Every test gets its own in-memory database, which vanishes when the connection closes, so rows
// one test adds never reach another.
class SqliteSchemaTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &_db), SQLITE_OK);
    ASSERT_EQ(Run(std::string(qor::RevisionSchemaSqlite())), "");
    // Each history table needs a row: SQLite triggers fire per row, so an UPDATE or DELETE on an
    // empty table would succeed without meeting them.
    ASSERT_EQ(Run("INSERT INTO products VALUES ('B', '{}', 1);"
                  "INSERT INTO lines VALUES ('B', '', 1, 1, NULL, 'alice', 't');"
                  "INSERT INTO revisions (root, revision, line, author, login, committed_at, command) "
                  "VALUES ('B', 1, '', 'alice', 'alice', 't', 'import');"
                  "INSERT INTO changes VALUES ('B', 1, 0, 'parameter', 'B/x', '{}', '{}');"
                  "INSERT INTO versions VALUES ('B', 'v1', 1, '', 'alice', 't');"
                  "INSERT INTO version_states VALUES ('B', 'v1', 0, 'in work', 'alice', 'alice', 't');"),
              "");
  }
  // GoogleTest calls this even when an ASSERT in SetUp failed; closing a null handle does nothing.
  void TearDown() override { sqlite3_close(_db); }

  /// "" when the statements run, else SQLite's message.
  std::string Run(const std::string& sql) {
    char* message = nullptr;
    const int result = sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &message);
    // The message is copied before sqlite3_free releases it.
    std::string error = result == SQLITE_OK ? "" : message ? message : "failed";
    sqlite3_free(message);
    return error;
  }

  sqlite3* _db = nullptr;
};

TEST_F(SqliteSchemaTest, HistoryRowsCannotBeChangedOrDeleted) {
  for (const char* sql : {"UPDATE revisions SET author = 'mallory'", "DELETE FROM revisions",
                          "UPDATE changes SET new_state = '[]'", "DELETE FROM changes", "DELETE FROM versions",
                          "UPDATE version_states SET state = 'released'", "DELETE FROM version_states"}) {
    const std::string error = Run(sql);
    // Checks the wording too, so that a refusal for another reason, such as a foreign key, does
    // not pass for this one.
    EXPECT_NE(error.find("history is append-only"), std::string::npos) << sql << ": " << error;
  }
  // The state of now is not history.
  EXPECT_EQ(Run("UPDATE lines SET head = 2; UPDATE products SET last_revision = 2"), "");
}

TEST_F(SqliteSchemaTest, NamesHoldANonDigitAndNoAtSignAndAreShared) {
  const std::string branch = "INSERT INTO lines VALUES ('B', NAME, 1, 1, 1, 'alice', 't')";
  // Puts a whole SQL expression in place of NAME, quotes included, which is how char(1) can be
  // joined to a name.
  const auto named = [&](const std::string& name) {
    std::string sql = branch;
    return sql.replace(sql.find("NAME"), 4, name);
  };
  // This row stays, and the version named trial-2 below is refused because of it. In the list,
  // 'v1' is refused the other way round, as SetUp already made a version of that name.
  EXPECT_EQ(Run(named("'trial-2'")), "");
  for (const char* refused : {"'42'", "'a@b'", "'tab\tbed'", "'nul' || char(1)", "'v1'"})
    EXPECT_NE(Run(named(refused)), "") << refused;
  EXPECT_NE(Run("INSERT INTO versions VALUES ('B', 'trial-2', 1, '', 'alice', 't')"), "");
  EXPECT_NE(Run("INSERT INTO versions VALUES ('B', '7', 1, '', 'alice', 't')"), "");
}

TEST_F(SqliteSchemaTest, VersionsMoveForwardThroughTheirStates) {
  const auto move = [&](int seq, const char* state) {
    return Run("INSERT INTO version_states VALUES ('B', 'v1', " + std::to_string(seq) + ", '" + state +
               "', 'carol', 'carol', 't')");
  };
  // The version starts in work at seq 0. A refused insert leaves no row, so the same seq is tried
  // again: 1 is refused for "in work" and then taken by "released". Repeating a state is refused
  // as well as going back.
  EXPECT_NE(move(1, "in work"), "");
  EXPECT_EQ(move(1, "released"), "");
  EXPECT_NE(move(2, "released"), "");
  EXPECT_NE(move(2, "in work"), "");
  EXPECT_EQ(move(2, "obsolete"), "");
  EXPECT_NE(move(3, "obsolete"), "");
}

} // namespace
