// States of loaded products: the same as the rows a repository keeps of the product, and model text
// that loads back to the very product.
#include "RevisionsTestSupport.h"

#include "Platform/Repository.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>

namespace {

using namespace zundrel::testing;

/// The rows an SQLite repository holds of a product, read with SQLite's own API.
struct StoredRows {
  std::string settings;
  std::vector<qor::NodeRow> nodes;
  std::vector<qor::PublicationState> publications;
};

// SQL NULL comes back from SQLite as a null pointer and is read here as "", so a NULL and an empty
// text look the same to the tests. The text is copied into the string at once because SQLite's
// buffer lasts only until the statement steps on or is finalized.
std::string Column(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// Returns void because ASSERT_EQ needs it. A failed prepare leaves only this helper, so the caller
// goes on with whatever it had read before. The statement handed to `row` is valid only during
// that call.
template <typename Row> void Select(sqlite3* db, const char* sql, Row row) {
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  while (sqlite3_step(statement) == SQLITE_ROW)
    row(statement);
  sqlite3_finalize(statement);
}

// Writes the product through the repository but reads it back with plain SQL, so the result does
// not depend on the repository's own reading code.
StoredRows ImportAndRead(const qor::Product& product, const std::filesystem::path& file) {
  std::string error;
  std::optional<qor::RepositoryAddress> address = qor::ParseRepositoryUrl("sqlite:" + file.string(), ".", error);
  EXPECT_TRUE(address) << error;
  StoredRows rows;
  // EXPECT_TRUE only records the failure, so this return is what keeps the empty optional from
  // being dereferenced below.
  if (!address) return rows;
  {
    // The inner block drops this handle on the repository before the file is opened a second time,
    // read-only.
    std::shared_ptr<qor::Repository> repository =
        qor::Repository::Open(*address, qor::Repository::OpenMode::Create, error);
    EXPECT_TRUE(repository && repository->Import(product, "alice", error)) << error;
  }
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  Select(db, "SELECT settings FROM products", [&](sqlite3_stmt* row) { rows.settings = Column(row, 0); });
  // The columns follow the field order of NodeRow, which is filled by position. There is no ORDER
  // BY, so the model order has to be rebuilt from owner and place by StateOfRows.
  Select(db, "SELECT path, owner, kind, place, entry FROM nodes", [&](sqlite3_stmt* row) {
    rows.nodes.push_back(
        {Column(row, 0), Column(row, 1), Column(row, 2), sqlite3_column_int64(row, 3), Column(row, 4)});
  });
  // Sorted here because place is not carried into PublicationState and the test compares the two
  // lists element by element.
  Select(db, "SELECT name, target FROM publications ORDER BY place", [&](sqlite3_stmt* row) {
    rows.publications.push_back({Column(row, 0), Column(row, 1)});
  });
  sqlite3_close(db);
  return rows;
}

class ScratchFile {
public:
  ScratchFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zundrel-states-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in the buffer it is given, hence the mutable
    // local string.
    _folder = ::mkdtemp(pattern.data());
  }
  ~ScratchFile() {
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
  }
  std::filesystem::path Path(const char* name) const { return _folder / name; }

private:
  std::filesystem::path _folder;
};

TEST(ProductStateTest, LoadedProductGivesTheStateOfItsRepositoryRows) {
  std::unique_ptr<qor::Product> product = Load(BracketModel());
  ASSERT_TRUE(product);
  ScratchFile scratch;
  StoredRows rows = ImportAndRead(*product, scratch.Path("team.db"));
  std::string error;
  const qor::ProductState fromRows =
      qor::StateOfRows(rows.settings, std::move(rows.nodes), std::move(rows.publications), error);
  ASSERT_TRUE(error.empty()) << error;
  const qor::ProductState loaded = qor::StateOf(*product);

  EXPECT_EQ(fromRows.settings, loaded.settings);
  EXPECT_EQ(fromRows.publications, loaded.publications);
  // Fatal on purpose: the loop indexes both lists by the same i.
  ASSERT_EQ(fromRows.Nodes().size(), loaded.Nodes().size());
  // The same nodes in the same order with the very texts: entries compare by text alone.
  for (std::size_t i = 0; i < loaded.Nodes().size(); ++i)
    EXPECT_EQ(fromRows.Nodes()[i], loaded.Nodes()[i]) << loaded.Nodes()[i].path;
}

TEST(ProductStateTest, HoldsNodesInModelOrderWithTheirOrders) {
  const qor::ProductState state = StateOfModel(BracketModel());
  // The count and the paths below belong to the sample bracket, the root included, so editing that
  // file means updating them.
  ASSERT_EQ(state.Nodes().size(), 22u);
  EXPECT_EQ(state.Root()->path, "Bracket");
  EXPECT_EQ(state.Root()->children, std::vector<std::string>{"Arm.1"});
  EXPECT_EQ(state.Root()->order.front(), "Length");
  EXPECT_EQ(state.Nodes()[1].path, "Bracket/Length");
  // An aggregation's parameters follow it, then the next parameter, then the sub-objects.
  const qor::NodeState* pattern = state.Find("Bracket/HolePattern");
  ASSERT_TRUE(pattern);
  EXPECT_EQ(pattern->order, (std::vector<std::string>{"PitchX", "PitchY", "EdgeDistance"}));
  // Relies on Find pointing into the contiguous node list, where the next element is the next node
  // in model order.
  EXPECT_EQ((pattern + 1)->path, "Bracket/HolePattern/PitchX");
  // The entry leaves out its nested parameters, which are nodes of their own; their sequence is
  // kept in `order` instead.
  EXPECT_EQ(pattern->entry.find("\"parameters\""), std::string::npos) << pattern->entry;
  EXPECT_EQ(state.Find("Bracket/Arm.1")->kind, qor::NodeKind::Object);
  EXPECT_EQ(state.Find("Bracket/Arm.1/Thickness")->kind, qor::NodeKind::Navigation);
  EXPECT_EQ(state.Find("Bracket/Nothing"), nullptr);
  EXPECT_EQ(state.publications, (std::vector<qor::PublicationState>{{"BracketLength", "Bracket/Length"}}));
}

TEST(ProductStateTest, ModelTextOfAStateLoadsAsTheSameProduct) {
  std::unique_ptr<qor::Product> product = Load(BracketModel());
  ASSERT_TRUE(product);
  std::string error;
  std::unique_ptr<qor::Product> again =
      qor::Product::LoadFromText(qor::ModelTextOf(qor::StateOf(*product)), "state", error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->ToText(), product->ToText());
}

struct BadRowsCase {
  const char* name;
  std::vector<qor::NodeRow> rows;
  const char* error;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
  // raw bytes.
  friend void PrintTo(const BadRowsCase& c, std::ostream* out) { *out << c.name; }
};

class BadRowsTest : public testing::TestWithParam<BadRowsCase> {};

TEST_P(BadRowsTest, AreRefusedNamingTheRow) {
  std::string error;
  // Settings and publications are valid and empty, so only the node rows can cause the refusal. A
  // refusal must also leave no partly built state behind.
  const qor::ProductState state = qor::StateOfRows("{}", GetParam().rows, {}, error);
  EXPECT_EQ(error, GetParam().error);
  EXPECT_TRUE(state.Nodes().empty());
}

// An empty owner marks a root. Beside this row, C with owner "" is a second root, while B/x alone,
// owned by B, leaves no root at all.
const qor::NodeRow kRoot{"B", "", "object", 0, R"({"id":"B","title":""})"};

// Each case breaks one rule and keeps the others. C/x names an owner that exists, but its path
// does not begin with B/; B/a/x does lie under B/a, but no row has that path.
INSTANTIATE_TEST_SUITE_P(
    Rows, BadRowsTest,
    testing::Values(
        BadRowsCase{"NoRoot", {{"B/x", "B", "parameter", 0, "{}"}}, "no root among the rows"},
        BadRowsCase{"TwoRoots", {kRoot, {"C", "", "object", 0, "{}"}}, "C: a second root beside B"},
        BadRowsCase{"UnknownKind", {kRoot, {"B/x", "B", "port", 0, "{}"}}, "B/x: unknown kind of node 'port'"},
        BadRowsCase{"NotUnderOwner", {kRoot, {"C/x", "B", "parameter", 0, "{}"}}, "C/x: not a path under its owner B"},
        BadRowsCase{
            "OwnerMissing", {kRoot, {"B/a/x", "B/a", "parameter", 0, "{}"}}, "B/a/x: its owner B/a is not there"}),
    [](const testing::TestParamInfo<BadRowsCase>& info) { return std::string(info.param.name); });

} // namespace
