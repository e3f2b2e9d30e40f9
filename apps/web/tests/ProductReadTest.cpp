// What the pages read of a product: the tree, windows of rows of an object or of the whole
// product, the filter (case and accents ignored), a parameter's history, a revert, and texts as
// they are stored (markup is data: the answers are JSON, which the pages put in as text).
#include "WebTestSupport.h"

#include "HttpSecurity.h"
#include "TextSearch.h"

namespace zundrel::web::testing {
namespace {

// Serves a fresh SQLite repository to each test and reads it back over HTTP with a signed-in
// session. SetUp imports the plate as revision 1, commits bob's edit as revision 2, and only then
// starts the server and signs in. Tests add further commits straight to the database, past the
// server, and expect its answers to include them. Heads are read from a newly opened repository,
// so they show what was stored and not what the server believes.
class ProductRead : public ::testing::Test {
protected:
  void SetUp() override {
    _url = "sqlite:" + (_folder.Path() / "team.db").string();
    Import(_url, kPlate);
    // The tests count on this commit: it is revision 2, and it takes the length from 0.0125 to
    // 0.02 as stored, which is 12.5 mm to 20 mm as shown.
    EditAs(_folder.Path(), "Plate/Length", "20", "bob");
    ServeSettings settings;
    settings.url = _url;
    _server = std::make_unique<ServedRepository>(settings);
    // A fatal failure here keeps GoogleTest from running the test body, so no test uses a server
    // that did not start.
    ASSERT_TRUE(_server->Started()) << _server->Error();
    _cookie = _server->SignIn();
  }
  // For answers that must succeed. The checks are EXPECT because ASSERT cannot be used in a
  // function that returns a value. A test that expects a refusal uses Call and looks at the status
  // itself.
  nlohmann::json Read(const std::string& target) const {
    const Answer answer = Call(_server->Port(), http::verb::get, target, {{"Cookie", _cookie}});
    EXPECT_EQ(answer.status, 200u) << target << ": " << answer.body;
    EXPECT_EQ(answer.Header("Content-Type"), "application/json; charset=utf-8");
    return answer.Json();
  }
  // Keeps the order of the rows, so comparing the result checks the order as well as the content.
  static std::vector<std::string> Paths(const nlohmann::json& rows) {
    std::vector<std::string> paths;
    for (const nlohmann::json& row : rows["rows"])
      paths.push_back(row["path"]);
    return paths;
  }

  // Declared before the server and so destroyed after it: the database's folder outlives the
  // server that has it open.
  Scratch _folder;
  std::string _url;
  std::unique_ptr<ServedRepository> _server;
  std::string _cookie;
};

TEST_F(ProductRead, ReadsTheTreeAndWindowsOfRows) {
  const nlohmann::json product = Read("/api/product?root=Plate");
  EXPECT_EQ(product["revision"], 2);
  // Three parameters of Plate itself and one of Plate/Hole.
  EXPECT_EQ(product["rows"], 4);
  EXPECT_EQ(product["tree"]["path"], "Plate");
  // Children are objects: Plate's own three parameters are not among them.
  const nlohmann::json children = Read("/api/tree?root=Plate&path=Plate");
  ASSERT_EQ(children["children"].size(), 1u);
  EXPECT_EQ(children["children"][0]["path"], "Plate/Hole");
  EXPECT_EQ(children["children"][0]["parameters"], 1);

  // A scope gives the object's own rows; Plate/Hole/Diameter, one level down, stays out.
  EXPECT_EQ(Paths(Read("/api/rows?root=Plate&scope=Plate")),
            (std::vector<std::string>{"Plate/Length", "Plate/Width", "Plate/Name"}));
  EXPECT_EQ(Paths(Read("/api/rows?root=Plate&scope=Plate/Hole")), (std::vector<std::string>{"Plate/Hole/Diameter"}));
  // Without a scope the window runs over the whole product. The total remains 4 although two rows
  // are returned, so a page can tell how much there is beyond its window.
  const nlohmann::json window = Read("/api/rows?root=Plate&from=1&count=2");
  EXPECT_EQ(window["total"], 4);
  EXPECT_EQ(Paths(window), (std::vector<std::string>{"Plate/Width", "Plate/Name"}));
  // A start past the end is an empty window with status 200, whereas the negative start below is a
  // bad request, 400.
  EXPECT_EQ(Read("/api/rows?root=Plate&from=99&count=5")["rows"].size(), 0u);
  EXPECT_EQ(Read("/api/rows?root=Plate&scope=Plate")["rows"][0]["value"], "20 mm");
  EXPECT_EQ(
      Call(_server->Port(), http::verb::get, "/api/rows?root=Plate&scope=Plate/Nowhere", {{"Cookie", _cookie}}).status,
      404u);
  EXPECT_EQ(Call(_server->Port(), http::verb::get, "/api/rows?root=Nowhere", {{"Cookie", _cookie}}).status, 404u);
  EXPECT_EQ(Call(_server->Port(), http::verb::get, "/api/rows?root=Plate&from=-1", {{"Cookie", _cookie}}).status, 400u);
}

TEST_F(ProductRead, FiltersTheWholeProductIgnoringCaseAndAccents) {
  struct Case {
    const char* typed;
    std::vector<std::string> found;
  };
  // Each request has the scope Plate, yet "hole diam" finds a row of Plate/Hole: a filter with
  // words replaces the scope, and a blank one falls back to it. "DIAMÈTRE" folds to "diametre",
  // which is no part of "diameter", so it finds nothing. "mm" is in none of the paths, so more
  // than the path is searched.
  const Case cases[] = {
      {"length", {"Plate/Length"}},
      {"DIAMÈTRE", {}},
      {"hole diam", {"Plate/Hole/Diameter"}},
      {"mm", {"Plate/Length", "Plate/Width", "Plate/Hole/Diameter"}},
      // No word: the rows of the object chosen.
      {"  ", {"Plate/Length", "Plate/Width", "Plate/Name"}},
      {"script", {"Plate/Name"}},
  };
  for (const Case& each : cases) {
    // The typed text holds spaces and a letter outside ASCII, neither of which may stand raw in a
    // request target.
    const std::string target = "/api/rows?root=Plate&scope=Plate&filter=" + PercentEncoded(each.typed);
    EXPECT_EQ(Paths(Read(target)), each.found) << each.typed;
  }
  // Folding also takes the ligature apart: the single character becomes the two letters f and i.
  EXPECT_EQ(FoldForSearch("Diamètre ÉPAISSEUR ﬁn"), "diametre epaisseur fin");
  // The words are folded before duplicates go, so "Arm" and "arm" count as one, and it comes after
  // "length" although it was typed first.
  EXPECT_EQ(SearchWords("  Arm  LENGTH arm "), (std::vector<std::string>{"length", "arm"}));
}

TEST_F(ProductRead, GivesTextsAsStoredForThePageToShowAsText) {
  const nlohmann::json rows = Read("/api/rows?root=Plate&scope=Plate&filter=plate%20a");
  ASSERT_EQ(rows["rows"].size(), 1u);
  // Exact equality: a server that escaped or stripped the markup would fail here, and a page that
  // puts the title in as text would show the escapes to the reader.
  EXPECT_EQ(rows["rows"][0]["title"], "<script>window.pwned = 1</script><img src=x onerror=alert(1)>");
}

TEST_F(ProductRead, ListsAParametersHistoryAndRevertsARevision) {
  const nlohmann::json history = Read("/api/history?root=Plate&path=Plate/Length");
  // Only bob's edit is listed: the import that first gave the length its value is not counted as a
  // change.
  ASSERT_EQ(history["revisions"].size(), 1u);
  const nlohmann::json& revision = history["revisions"][0];
  EXPECT_EQ(revision["revision"], 2);
  EXPECT_EQ(revision["author"], "bob");
  // History gives the stored numbers, 0.0125 and 0.02, where the rows give "20 mm". The whole
  // object is compared, so a member added to a field's entry fails here.
  EXPECT_EQ(revision["fields"][0], (nlohmann::json{{"field", "value"}, {"before", "0.0125"}, {"after", "0.02"}}));

  const std::string csrf = Read("/api/session")["csrf"];
  // All that a change needs beside its body; the token has to come from the same session as the
  // cookie.
  const Headers change{
      {"Cookie", _cookie}, {"Origin", _server->Origin()}, {"Content-Type", "application/json"}, {"X-CSRF-Token", csrf}};
  const Answer reverted =
      Call(_server->Port(), http::verb::post, "/api/revert", change, R"({"root": "Plate", "revision": 2})");
  ASSERT_EQ(reverted.status, 200u) << reverted.body;
  // A revert adds a revision and removes none: 2 stays in the history and 3 puts the earlier value
  // back.
  EXPECT_EQ(reverted.Json()["revision"], 3);
  // The session's own view has brought it in, and the history names the server's author.
  EXPECT_EQ(Read("/api/rows?root=Plate&scope=Plate")["rows"][0]["value"], "12.5 mm");
  // Newest first: the revert is now at index 0, before the edit it undid.
  const nlohmann::json after = Read("/api/history?root=Plate&path=Plate/Length");
  EXPECT_EQ(after["revisions"][0]["author"], "alice");
  EXPECT_EQ(after["revisions"][0]["command"], "revert 2");
  // A second revert of the same revision would undo nothing of its own: refused, nothing written.
  const Answer again =
      Call(_server->Port(), http::verb::post, "/api/revert", change, R"({"root": "Plate", "revision": 2})");
  EXPECT_EQ(again.status, 409u) << again.body;
  EXPECT_EQ(again.Json()["result"], "refused");
  std::string error;
  EXPECT_EQ(OpenRepository(_url, qor::Repository::OpenMode::Existing)->Head("Plate", error), 3);
}

TEST_F(ProductRead, ComparesTheHeadWithAVersionOrARevision) {
  {
    std::string error;
    // Made while the head is revision 2, so "v1" and "2" name the same state and the loop below
    // can expect the same difference from both.
    const qor::CommitOutcome made = OpenRepository(_url, qor::Repository::OpenMode::Existing)
                                        ->MakeVersion(qor::ProductAddress{{}, "Plate", "", 0}, "v1", "", "alice");
    ASSERT_EQ(made.result, qor::CommitOutcome::Result::Committed) << made.message;
  }
  // Moves the head to revision 3, which leaves one difference, 20 mm against 30 mm.
  EditAs(_folder.Path(), "Plate/Length", "30", "bob");
  for (const std::string other : {"v1", "2"}) {
    const nlohmann::json difference = Read("/api/compare?root=Plate&with=" + other);
    // The older side is named as the request named it, by version or by number; the head has the
    // bare product name.
    EXPECT_EQ(difference["from"], "Plate@" + other);
    EXPECT_EQ(difference["to"], "Plate");
    ASSERT_EQ(difference["changed"].size(), 1u) << difference.dump();
    EXPECT_EQ(difference["changed"][0]["path"], "Plate/Length");
    const nlohmann::json& field = difference["changed"][0]["fields"][0];
    EXPECT_EQ(field["oldShown"], "20 mm");
    EXPECT_EQ(field["newShown"], "30 mm");
  }
  // Revision 3 is the head itself, so this compares it with itself.
  EXPECT_EQ(Read("/api/compare?root=Plate&with=3")["equal"], true);
  // An unknown name, a number below the first revision, one past the head, one of twenty digits,
  // which no 64-bit integer holds, and an empty one. Each is a version that does not exist, 404,
  // so the overflow must not surface as a server error or wrap round to a real revision.
  for (const std::string missing : {"nothing", "0", "99", "99999999999999999999", ""}) {
    const Answer answer =
        Call(_server->Port(), http::verb::get, "/api/compare?root=Plate&with=" + missing, {{"Cookie", _cookie}});
    EXPECT_EQ(answer.status, 404u) << missing << ": " << answer.body;
  }
  // Nothing of the product without a session.
  EXPECT_EQ(Call(_server->Port(), http::verb::get, "/api/compare?root=Plate&with=v1", {}).status, 401u);
}

TEST_F(ProductRead, MergesABranchWithTheConflictsDecidedInThePage) {
  {
    std::string error;
    const qor::CommitOutcome made = OpenRepository(_url, qor::Repository::OpenMode::Existing)
                                        ->MakeBranch(qor::ProductAddress{{}, "Plate", "", 0}, "fix", "alice");
    ASSERT_EQ(made.result, qor::CommitOutcome::Result::Committed) << made.message;
  }
  // The branch leaves the main line at 20 mm and sets the length to 40 and the width to 25, while
  // bob sets the main line's length to 30. Only the length is changed on both sides, so it alone
  // can conflict.
  EditAs(_folder.Path(), "Plate/Length", "40", "carol", "fix");
  EditAs(_folder.Path(), "Plate/Width", "25", "carol", "fix");
  EditAs(_folder.Path(), "Plate/Length", "30", "bob");
  std::string error;
  // The checks below are relative to this head, so they do not depend on how the branch's commits
  // are numbered.
  const std::int64_t head = OpenRepository(_url, qor::Repository::OpenMode::Existing)->Head("Plate", error);
  const std::string csrf = Read("/api/session")["csrf"];
  const Headers change{
      {"Cookie", _cookie}, {"Origin", _server->Origin()}, {"Content-Type", "application/json"}, {"X-CSRF-Token", csrf}};
  auto merge = [&](const nlohmann::json& body, const Headers& headers) {
    return Call(_server->Port(), http::verb::post, "/api/merge", headers, body.dump());
  };

  // Both sides changed the length: nothing is written, and the conflict says who did and when.
  const Answer review = merge({{"root", "Plate"}, {"source", "fix"}}, change);
  ASSERT_EQ(review.status, 409u) << review.body;
  const nlohmann::json outcome = review.Json();
  EXPECT_EQ(outcome["result"], "refused");
  // The answer names the head it was worked out against; the decisions sent later give it back, so
  // that a main line that has moved since is noticed.
  EXPECT_EQ(outcome["head"], head);
  ASSERT_EQ(outcome["conflicts"].size(), 1u) << review.body;
  const nlohmann::json& conflict = outcome["conflicts"][0];
  EXPECT_EQ(conflict["path"], "Plate/Length");
  EXPECT_EQ(conflict["field"], "value");
  // The three sides: the value at the branching point, then the target's, "ours", then the
  // source's, "theirs".
  EXPECT_EQ(conflict["ancestorShown"], "20 mm");
  EXPECT_EQ(conflict["oursShown"], "30 mm");
  EXPECT_EQ(conflict["theirsShown"], "40 mm");
  EXPECT_EQ(conflict["oursBy"]["author"], "bob");
  EXPECT_EQ(conflict["theirsBy"]["author"], "carol");
  EXPECT_FALSE(conflict["theirsBy"]["time"].get<std::string>().empty());
  EXPECT_EQ(OpenRepository(_url, qor::Repository::OpenMode::Existing)->Head("Plate", error), head);

  // The decisions, one entry for each conflicting field. A list of string-keyed pairs becomes a
  // JSON object, and the extra braces round it make "take" an array holding one.
  const nlohmann::json theirs = {{"root", "Plate"},
                                 {"source", "fix"},
                                 {"head", head},
                                 {"take", {{{"side", "theirs"}, {"path", "Plate/Length"}, {"field", "value"}}}}};
  // Refused before anything is read: a request without the page's token or without a session, one
  // made against a head the target has left, one that names no line to merge into.
  const struct {
    const char* what;
    nlohmann::json body;
    Headers headers;
    unsigned status;
  } refusals[] = {
      {"no CSRF token",
       theirs,
       {{"Cookie", _cookie}, {"Origin", _server->Origin()}, {"Content-Type", "application/json"}},
       403},
      {"no session",
       theirs,
       {{"Origin", _server->Origin()}, {"Content-Type", "application/json"}, {"X-CSRF-Token", csrf}},
       401},
      {"a moved head",
       {{"root", "Plate"}, {"source", "fix"}, {"head", head - 1}, {"take", theirs["take"]}},
       change,
       409},
      {"no such target", {{"root", "Plate"}, {"source", "fix"}, {"into", "nothing"}}, change, 404},
      {"a wrong side", {{"root", "Plate"}, {"source", "fix"}, {"take", {{{"side", "mine"}}}}}, change, 400},
  };
  for (const auto& refusal : refusals) {
    const Answer answer = merge(refusal.body, refusal.headers);
    EXPECT_EQ(answer.status, refusal.status) << refusal.what << ": " << answer.body;
  }
  // Undecided conflicts are answered with 409 too, so the text is what shows that the stale head
  // was the reason.
  EXPECT_NE(merge(refusals[2].body, change).body.find("moved from revision"), std::string::npos);
  EXPECT_EQ(OpenRepository(_url, qor::Repository::OpenMode::Existing)->Head("Plate", error), head);

  // Decided: one revision of the main line with both parents, the branch's width taken with it.
  const Answer merged = merge(theirs, change);
  ASSERT_EQ(merged.status, 200u) << merged.body;
  EXPECT_EQ(merged.Json()["revision"], head + 1);
  EXPECT_EQ(merged.Json()["resolved"][0]["taken"], "theirs");
  const std::shared_ptr<qor::Repository> repository = OpenRepository(_url, qor::Repository::OpenMode::Existing);
  EXPECT_EQ(repository->Head("Plate", error), head + 1);
  const std::optional<qor::RevisionInfo> revision = repository->Revision("Plate", head + 1, error);
  ASSERT_TRUE(revision) << error;
  // The parent is the main line's former head; the other parent is the branch revision that the
  // answer reported as its source.
  EXPECT_EQ(revision->parent, head);
  EXPECT_EQ(revision->merged, merged.Json()["source"].get<std::int64_t>());
  EXPECT_EQ(revision->author, "alice");
  // The length is 40 mm by the decision. The width is 25 mm without one, since only the branch had
  // changed it.
  const nlohmann::json rows = Read("/api/rows?root=Plate&scope=Plate");
  EXPECT_EQ(rows["rows"][0]["value"], "40 mm");
  EXPECT_EQ(rows["rows"][1]["value"], "25 mm");
}

} // namespace
} // namespace zundrel::web::testing
