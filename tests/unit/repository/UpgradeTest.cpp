// A repository of schema 1, as the program before branches made it: read as it is, written nothing
// by reading, and upgraded by its first write with its history kept, on both stores.
#include "RepositoryTestSupport.h"

#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

using namespace zundrel::testing;

/// Schema 1 with a product P of one parameter, imported by importer and edited once by alice.
constexpr const char* kSchemaOne = R"SQL(
CREATE TABLE repository (version BIGINT NOT NULL);
CREATE TABLE products (root TEXT PRIMARY KEY, settings TEXT NOT NULL, head BIGINT NOT NULL,
  publications_version BIGINT NOT NULL);
CREATE TABLE revisions (root TEXT NOT NULL REFERENCES products (root), revision BIGINT NOT NULL,
  author TEXT NOT NULL, committed_at TEXT NOT NULL, command TEXT NOT NULL, PRIMARY KEY (root, revision));
CREATE TABLE nodes (root TEXT NOT NULL REFERENCES products (root), path TEXT NOT NULL, owner TEXT,
  kind TEXT NOT NULL, place BIGINT NOT NULL, entry TEXT NOT NULL, version BIGINT NOT NULL,
  order_version BIGINT NOT NULL, PRIMARY KEY (root, path));
CREATE INDEX nodes_by_owner ON nodes (root, owner, place);
CREATE TABLE publications (root TEXT NOT NULL REFERENCES products (root), place BIGINT NOT NULL,
  name TEXT NOT NULL, target TEXT NOT NULL, PRIMARY KEY (root, place));
CREATE TABLE changes (root TEXT NOT NULL, revision BIGINT NOT NULL, seq BIGINT NOT NULL, kind TEXT NOT NULL,
  path TEXT NOT NULL, old_state TEXT NOT NULL, new_state TEXT NOT NULL, PRIMARY KEY (root, revision, seq),
  FOREIGN KEY (root, revision) REFERENCES revisions (root, revision));
CREATE INDEX changes_by_path ON changes (root, path, revision);
CREATE TABLE writes (root TEXT NOT NULL, revision BIGINT NOT NULL, seq BIGINT NOT NULL, path TEXT NOT NULL,
  operation TEXT NOT NULL, arguments TEXT NOT NULL, result BIGINT NOT NULL, PRIMARY KEY (root, revision, seq),
  FOREIGN KEY (root, revision) REFERENCES revisions (root, revision));
INSERT INTO repository VALUES (1);
INSERT INTO products VALUES ('P', '{}', 2, 1);
INSERT INTO revisions VALUES ('P', 1, 'importer', '2026-01-01T00:00:00.000Z', 'import');
INSERT INTO revisions VALUES ('P', 2, 'alice', '2026-01-02T00:00:00.000Z', 'QORPLMParmEditCmd');
INSERT INTO nodes VALUES ('P', 'P', NULL, 'object', 0, '{"id":"P","title":"P"}', 1, 1);
INSERT INTO nodes VALUES ('P', 'P/X', 'P', 'parameter', 0, '{"id":"X","type":"RealParameter","value":2}', 2, 1);
INSERT INTO nodes VALUES ('P', 'P/Y', 'P', 'parameter', 1, '{"id":"Y","type":"RealParameter","value":5}', 1, 1);
INSERT INTO publications VALUES ('P', 0, 'Out', 'P/Y');
INSERT INTO changes VALUES ('P', 2, 0, 'parameter', 'P/X', '{"id":"X","type":"RealParameter","value":1}',
  '{"id":"X","type":"RealParameter","value":2}');
INSERT INTO writes VALUES ('P', 2, 0, 'P/X', 'SetRealValue', '[2]', 0);
)SQL";

/// A hand on the database from outside the program, as its own client.
class OutsideHand {
public:
  // The url alone chooses the client, and only the chosen handle is set; Run and Value later
  // branch on _sqlite, so PostgreSQL is the case left when it is null. A failed connection is
  // reported here but does not stop the test.
  explicit OutsideHand(const std::string& url) : _url(url) {
    if (IsPostgres(url)) {
      _postgres = PQconnectdb(url.c_str());
      EXPECT_EQ(PQstatus(_postgres), CONNECTION_OK) << PQerrorMessage(_postgres);
    } else {
      // SQLite wants a plain file name, so the seven characters of "sqlite:" are cut off:
      // "sqlite:/tmp/r.db" opens /tmp/r.db.
      EXPECT_EQ(sqlite3_open(url.substr(std::string("sqlite:").size()).c_str(), &_sqlite), SQLITE_OK);
    }
  }
  // PQfinish is due even for a connection that failed. sqlite3_close refuses while a statement is
  // still open, which is why Value finalizes its statement before returning.
  ~OutsideHand() {
    if (_postgres) PQfinish(_postgres);
    if (_sqlite) sqlite3_close(_sqlite);
  }
  // A copy would hold the same handle and close it a second time.
  OutsideHand(const OutsideHand&) = delete;
  OutsideHand& operator=(const OutsideHand&) = delete;

  /// "" when `sql` ran, else why not.
  std::string Run(const std::string& sql) {
    // Both clients take several statements in one string, which lets the whole of kSchemaOne go
    // through a single call; the first one that fails ends the run.
    if (_sqlite) {
      char* message = nullptr;
      const int result = sqlite3_exec(_sqlite, sql.c_str(), nullptr, nullptr, &message);
      std::string error = result == SQLITE_OK ? "" : message ? message : "failed";
      // The message is SQLite's own memory and already copied into `error`; freeing null, as after
      // a success, does nothing.
      sqlite3_free(message);
      return error;
    }
    PGresult* result = PQexec(_postgres, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    // A statement without rows ends in COMMAND_OK and a query in TUPLES_OK, so both count as
    // success. The message belongs to the result and must be copied before PQclear.
    std::string error = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ? "" : PQresultErrorMessage(result);
    PQclear(result);
    return error;
  }
  /// The first column of the first row of a query, "" when there is none.
  std::string Value(const std::string& sql) {
    std::string value;
    if (_sqlite) {
      sqlite3_stmt* statement = nullptr;
      // The last condition guards against SQL NULL, for which SQLite returns a null pointer that a
      // string cannot be built from. Numbers come back as text, so a version of 1 reads "1".
      if (sqlite3_prepare_v2(_sqlite, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
          sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      // The column's text lives only as long as the statement, so this follows the copy; it
      // accepts the null left by a failed prepare.
      sqlite3_finalize(statement);
      return value;
    }
    PGresult* result = PQexec(_postgres, sql.c_str());
    // libpq gives an empty text for SQL NULL, so the two stores answer alike.
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0) value = PQgetvalue(result, 0, 0);
    PQclear(result);
    return value;
  }

private:
  std::string _url;
  PGconn* _postgres = nullptr;
  sqlite3* _sqlite = nullptr;
};

template <class Kind> class SchemaUpgrade : public RepositoryFixture {
protected:
  // The schema goes in through a temporary hand whose connection closes at the end of its
  // statement, before a test opens the product. A failed ASSERT here keeps the test body from
  // running.
  void SetUp() override {
    RepositoryFixture::SetUp();
    url = Kind::NewRepository(folder);
    ASSERT_FALSE(url.empty());
    ASSERT_EQ(OutsideHand(url).Run(kSchemaOne), "");
  }

  ScratchFolder folder;
  std::string url;
};

using StoreKinds = ::testing::Types<SqliteKind, PostgresKind>;
// The body below runs once for each store kind, with a new repository each time.
TYPED_TEST_SUITE(SchemaUpgrade, StoreKinds, StoreNames);

TYPED_TEST(SchemaUpgrade, IsReadAsItIsAndUpgradedByTheFirstWriteWithItsHistoryKept) {
  OpenedProduct alice = OpenPoint(this->url, "P", "alice");
  ASSERT_NE(alice.product, nullptr);
  // Kept to be compared with the text after the edit.
  const std::string read = alice.product->ToText();
  EXPECT_NE(alice.product->ShowParameter("P/X").find("2"), std::string::npos);
  std::string error;
  const std::vector<qor::ParameterRevision> history = alice.repository->History("P", "P/X", error);
  // The seeded tables hold one change of P/X, at revision 2; the import at revision 1 left no
  // change row.
  ASSERT_EQ(history.size(), 1u) << error;
  EXPECT_EQ(history[0].revision.author, "alice");
  // Schema 1 has no parent column, so the parent of revision 2 has to come out as the revision
  // before it.
  EXPECT_EQ(history[0].revision.parent, 1);
  // The nodes table holds only the latest value, 2. The value 1 stands nowhere but in old_state of
  // the change at revision 2, so the state at P@1 has to be won back from it.
  const std::optional<qor::ProductState> first = alice.repository->ReadState(AddressOf(this->url, "P@1"), error);
  ASSERT_TRUE(first) << error;
  EXPECT_NE(first->Find("P/X")->entry.find("\"value\":1"), std::string::npos);
  ASSERT_EQ(alice.repository->Lines("P", error).size(), 1u) << error;
  EXPECT_EQ(OutsideHand(this->url).Value("SELECT version FROM repository"), "1") << "reading wrote nothing";

  const qor::CommitOutcome edit = alice.Command(
      "QORPLMParmEditCmd", [&](qor::Product&) { ASSERT_EQ(alice.Parameter("P/Y")->SetRealValue(6), S_OK); });
  ASSERT_TRUE(edit.Committed()) << edit.message;
  // The seeded head is 2, so the numbering goes on from the old history.
  EXPECT_EQ(edit.revision, 3);
  OutsideHand hand(this->url);
  EXPECT_EQ(hand.Value("SELECT version FROM repository"), "2");
  // Schema 1 had no login column, and the upgrade fills it from the author. Joining with || yields
  // NULL if any part is NULL, so an unfilled login would read "" and fail here.
  EXPECT_EQ(hand.Value("SELECT author || ' ' || login || ' ' || committed_at FROM revisions WHERE revision = 2"),
            "alice alice 2026-01-02T00:00:00.000Z")
      << "the authors and times history held";
  EXPECT_EQ(hand.Value("SELECT count(*) FROM writes WHERE revision = 2"), "1");
  // The old tables would have taken this update; a non-empty answer means that the database itself
  // refuses it.
  EXPECT_NE(hand.Run("UPDATE revisions SET author = 'mallory'"), "") << "history is append-only now";

  // A second opening reads what was stored, not what alice still holds in memory.
  OpenedProduct reader = OpenPoint(this->url, "P", "reader");
  ASSERT_NE(reader.product, nullptr);
  EXPECT_EQ(reader.product->ToText(), alice.product->ToText());
  EXPECT_NE(read, reader.product->ToText());
  // The new revision changed P/Y alone, so P/X gains no entry.
  EXPECT_EQ(reader.repository->History("P", "P/X", error).size(), 1u) << error;
  EXPECT_TRUE(
      reader.repository->MakeVersion(AddressOf(this->url, "P"), "v1", "", AuthorFor(this->url, "reader")).Committed());
}

} // namespace
