// Editing through the module from a page: the commands and the panel's user events go over the
// page's live channel as journal lines, the panel comes back as the UI model describes it (its
// controls, warnings and buttons), OK commits one revision that the other sessions' pages are told
// of, a commit that another session's overtook is refused with the repository's message, and what
// the page ran replays with `zundrel replay`.
#include "WebTestSupport.h"

#include "HeapUse.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

namespace zundrel::web::testing {
namespace {

using nlohmann::json;

/// Plate with a length of at most 100 mm, whose parameters may be reordered.
const std::string kLimitedPlate = R"({
  "format": "zundrel-model", "version": 1,
  "settings": {"parameterReorder": true},
  "root": {
    "id": "Plate", "title": "Plate",
    "parameters": [
      {"id": "Length", "type": "LengthParameter", "title": "Length", "value": 0.0125, "displayUnit": "mm",
       "max": {"value": 0.1, "mode": 1}},
      {"id": "Width", "type": "LengthParameter", "title": "Width", "value": 0.02, "displayUnit": "mm"}
    ]
  }
})";

/// The control named `name` anywhere in `described` (a frame's description), or null.
const json* FindControl(const json& described, const std::string& name) {
  if (described.is_object() && described.value("name", "") == name && described.contains("kind")) return &described;
  if (described.is_object() || described.is_array())
    for (const json& part : described)
      if (const json* found = FindControl(part, name)) return found;
  return nullptr;
}

class PanelEdit : public ::testing::Test {
protected:
  void SetUp() override {
    _url = "sqlite:" + (_folder.Path() / "team.db").string();
    Import(_url, kLimitedPlate);
    ServeSettings settings;
    settings.url = _url;
    _server = std::make_unique<ServedRepository>(settings);
    ASSERT_TRUE(_server->Started()) << _server->Error();
  }
  double StoredLength(const std::string& path) const {
    std::shared_ptr<qor::Repository> repository = OpenRepository(_url, qor::Repository::OpenMode::Existing);
    std::unique_ptr<qor::RepositoryProduct> hold;
    std::string error;
    std::unique_ptr<qor::Product> product = repository->Load("Plate", hold, error);
    EXPECT_NE(product, nullptr) << error;
    if (!product) return -1.0;
    const json shown = json::parse(product->ShowParameter(path), nullptr, false);
    return shown.value("value", -1.0);
  }

  Scratch _folder;
  std::string _url;
  std::unique_ptr<ServedRepository> _server;
};

TEST_F(PanelEdit, DrawsThePanelShowsItsWarningAndCommitsOnOk) {
  LivePage editing(*_server);
  LivePage watching(*_server);
  ASSERT_TRUE(editing.Open()) << editing.Error();
  ASSERT_TRUE(watching.Open()) << watching.Error();
  // The watching page reads the product, as a product page does before anything comes live.
  ASSERT_EQ(Call(_server->Port(), http::verb::get, "/api/product?root=Plate", {{"Cookie", watching.Cookie()}}).status,
            200u);

  json answer = editing.Run({{"select", "Plate/Length"}, {"edit"}});
  ASSERT_EQ(answer["type"], "panel") << answer.dump();
  EXPECT_TRUE(answer["running"]);
  ASSERT_EQ(answer["panel"]["frames"].size(), 1u) << answer.dump();
  const json frame = answer["panel"]["frames"][0];
  EXPECT_EQ(frame["kind"], "dialog");
  EXPECT_FALSE(frame["title"].get<std::string>().empty());
  EXPECT_EQ(answer["panel"]["front"], frame["id"]);
  const json* value = FindControl(frame, "PlmParamValueEditor");
  ASSERT_NE(value, nullptr) << frame.dump();
  EXPECT_EQ((*value)["kind"], "editor");
  EXPECT_EQ((*value)["text"], "12.5");
  EXPECT_NE(std::find_if(frame["buttons"].begin(), frame["buttons"].end(),
                         [](const json& button) { return button["button"] == "ok"; }),
            frame["buttons"].end());

  // Over the upper limit: the module's warning, the panel stays open, nothing committed.
  answer = editing.Run({{"type", "PlmParamValueEditor", "150"}, {"ok"}});
  ASSERT_EQ(answer["panel"]["warnings"].size(), 1u) << answer.dump();
  EXPECT_FALSE(answer["panel"]["warnings"][0]["text"].get<std::string>().empty());
  EXPECT_TRUE(answer["running"]);
  EXPECT_FALSE(answer.contains("settled"));
  EXPECT_DOUBLE_EQ(StoredLength("Plate/Length"), 0.0125);

  // Another command cannot start while the panel waits for an answer.
  answer = editing.Run({{"select", "Plate/Width"}});
  EXPECT_NE(answer["steps"][0].value("refused", "").find("panel is open"), std::string::npos) << answer.dump();

  answer = editing.Run({{"type", "PlmParamValueEditor", "20"}, {"ok"}});
  EXPECT_FALSE(answer["running"]);
  EXPECT_EQ(answer["panel"]["warnings"].size(), 0u);
  EXPECT_EQ(answer["panel"]["hidden"], json::array({frame["id"]}));
  ASSERT_EQ(answer["settled"]["result"], "committed") << answer.dump();
  EXPECT_EQ(answer["settled"]["revision"], 2);
  EXPECT_EQ(answer["settled"]["subject"]["path"], "Plate/Length");
  EXPECT_EQ(answer["settled"]["subject"]["before"]["value"], "12.5 mm");
  EXPECT_EQ(answer["settled"]["subject"]["after"]["value"], "20 mm");
  EXPECT_DOUBLE_EQ(StoredLength("Plate/Length"), 0.02);

  // The other session's page is told at once.
  const json told = watching.Told();
  EXPECT_EQ(told["type"], "revision") << told.dump();
  EXPECT_EQ(told["revision"], 2);
  EXPECT_EQ(told["paths"], json::array({"Plate/Length"}));

  // What the page ran replays on a copy of the repository as it was when the page began.
  const json journal = editing.Ask(json{{"type", "journal"}});
  std::string text = journal["text"];
  const std::filesystem::path copyFolder = _folder.Path() / "copy";
  std::filesystem::create_directories(copyFolder);
  Import("sqlite:" + (copyFolder / "team.db").string(), kLimitedPlate);
  const std::string original = "model sqlite:" + (_folder.Path() / "team.db").string() + "#Plate";
  ASSERT_NE(text.find(original), std::string::npos) << text;
  text.replace(text.find(original), original.size(), "model sqlite:team.db#Plate");
  std::ofstream(copyFolder / "recorded.zjl") << text;
  const std::string command = std::string("'") + ZUNDREL_PROGRAM + "' --quiet replay '" +
                              (copyFolder / "recorded.zjl").string() + "' > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << text;
  std::shared_ptr<qor::Repository> copy =
      OpenRepository("sqlite:" + (copyFolder / "team.db").string(), qor::Repository::OpenMode::Existing);
  std::string error;
  EXPECT_EQ(copy->Head("Plate", error), 2) << error;
}

TEST_F(PanelEdit, RefusesACommitThatAnotherSessionOvertookAndStartsAgainFromIt) {
  LivePage first(*_server);
  LivePage second(*_server);
  ASSERT_TRUE(first.Open() && second.Open());

  json answer = first.Run({{"select", "Plate/Width"}, {"edit"}, {"type", "PlmParamValueEditor", "31"}});
  ASSERT_TRUE(answer["running"]) << answer.dump();
  answer = second.Run({{"select", "Plate/Width"}, {"edit"}, {"type", "PlmParamValueEditor", "32"}, {"ok"}});
  ASSERT_EQ(answer["settled"]["result"], "committed") << answer.dump();

  answer = first.Run({{"ok"}});
  ASSERT_EQ(answer["settled"]["result"], "refused") << answer.dump();
  const std::string message = answer["settled"]["message"];
  EXPECT_NE(message.find("Width"), std::string::npos) << message;
  EXPECT_NE(message.find("reload"), std::string::npos) << message;
  EXPECT_FALSE(answer["running"]);
  EXPECT_DOUBLE_EQ(StoredLength("Plate/Width"), 0.032);
  // The page's product holds the other session's value now: the next edit starts from it.
  EXPECT_EQ(answer["revision"], 2);
  answer = first.Run({{"select", "Plate/Width"}, {"edit"}});
  const json* value = FindControl(answer["panel"]["frames"], "PlmParamValueEditor");
  ASSERT_NE(value, nullptr) << answer.dump();
  EXPECT_EQ((*value)["text"], "32");
  answer = first.Run({{"cancel"}});
  EXPECT_FALSE(answer["running"]);
  EXPECT_FALSE(answer.contains("settled")) << answer.dump();
}

TEST_F(PanelEdit, RunsOnlyTheUsersCommandsAndEvents) {
  LivePage page(*_server);
  ASSERT_TRUE(page.Open());
  // Each refused before anything runs: lines that read or write files, create commands by name,
  // or are not lines at all.
  const std::vector<std::pair<json, std::string>> refused{
      {json::array({json::array({"model", "/etc/passwd"})}), "does not run 'model'"},
      {json::array({json::array({"save", "out.json"})}), "does not run 'save'"},
      {json::array({json::array({"create", "QORPLMParmPublishSynchroCmd"})}), "does not run 'create'"},
      {json::array({"select Plate/Length"}), "list of its words"},
      {json::array({json::array({"select", 5})}), "words are texts"},
      {json::array(), "from 1 to"},
      {"edit", "from 1 to"},
  };
  for (const auto& [commands, why] : refused) {
    const json answer = page.RunMessage(commands);
    ASSERT_EQ(answer["steps"].size(), 1u) << commands.dump() << ": " << answer.dump();
    EXPECT_NE(answer["steps"][0].value("refused", "").find(why), std::string::npos) << answer.dump();
    EXPECT_FALSE(answer["running"]);
  }
  // A line the journal's syntax refuses stops the message there.
  const json answer = page.Run({{"select", "Plate/Length"}, {"edit"}, {"tick"}, {"cancel"}});
  ASSERT_EQ(answer["steps"].size(), 3u) << answer.dump();
  EXPECT_TRUE(answer["steps"][2].contains("refused"));
  EXPECT_TRUE(answer["running"]);
  EXPECT_DOUBLE_EQ(StoredLength("Plate/Length"), 0.0125);
}

TEST_F(PanelEdit, MovesAndSortsAsTheStudioDoesAndSaysWhyNot) {
  LivePage page(*_server);
  ASSERT_TRUE(page.Open());
  json answer = page.Ask(json{{"type", "move"}, {"path", "Plate/Width"}, {"up", true}});
  ASSERT_TRUE(answer.contains("settled")) << answer.dump();
  EXPECT_EQ(answer["settled"]["result"], "committed");
  EXPECT_EQ(answer["settled"]["revision"], 2);
  answer = page.Ask(json{{"type", "move"}, {"path", "Plate/Width"}, {"up", true}});
  EXPECT_NE(answer["steps"].back().value("refused", "").find("already first"), std::string::npos) << answer.dump();
  EXPECT_FALSE(answer.contains("settled"));
  answer = page.Run({{"select", "Plate/Length"}, {"reorder", "auto", "Title"}});
  ASSERT_TRUE(answer.contains("settled")) << answer.dump();
  EXPECT_EQ(answer["settled"]["result"], "committed");
  EXPECT_EQ(answer["settled"]["revision"], 3);
  std::string error;
  const auto repository = OpenRepository(_url, qor::Repository::OpenMode::Existing);
  EXPECT_EQ(repository->Head("Plate", error), 3) << error;
}

TEST_F(PanelEdit, DrawsThePanelInTheLanguageChosen) {
  LivePage page(*_server);
  ASSERT_TRUE(page.Open());
  std::map<std::string, json> frames;
  for (const std::string locale : {"en", "fr"}) {
    const json answer = page.Run({{"locale", locale}, {"select", "Plate/Length"}, {"edit"}});
    ASSERT_EQ(answer["panel"]["frames"].size(), 1u) << answer.dump();
    frames[locale] = answer["panel"]["frames"][0];
    EXPECT_FALSE(page.Run({{"cancel"}})["running"]);
  }
  // The same controls, by the same names, with the catalogs' texts of each language.
  EXPECT_NE(frames["en"]["title"], frames["fr"]["title"]);
  const json* en = FindControl(frames["en"], "MaximalValueChkBox");
  const json* fr = FindControl(frames["fr"], "MaximalValueChkBox");
  ASSERT_TRUE(en && fr);
  EXPECT_EQ((*en)["label"], "Upper limit");
  EXPECT_NE((*fr)["label"], (*en)["label"]);
  EXPECT_FALSE((*fr)["label"].get<std::string>().empty());
}

TEST(PanelEditMemory, PagesThatEditShareTheSessionsMemoryAndTheRefusalSaysSo) {
  Scratch folder;
  const std::string url = "sqlite:" + (folder.Path() / "team.db").string();
  Import(url, LargeModel(4000));
  ServeSettings settings;
  settings.url = url;
  {
    // What the process loads once for its first panel is not a page's.
    ServedRepository warming(settings);
    LivePage page(warming, "Large");
    ASSERT_TRUE(page.Open());
    ASSERT_TRUE(page.Run({{"select", "Large/P1"}, {"edit"}, {"cancel"}}).contains("steps"));
  }
  // What one copy of the product holds in this build (a sanitizer's allocator holds more).
  std::uint64_t copy = 0;
  {
    std::shared_ptr<qor::Repository> repository = OpenRepository(url, qor::Repository::OpenMode::Existing);
    std::unique_ptr<qor::RepositoryProduct> hold;
    std::string error;
    const std::uint64_t before = HeapInUse();
    std::unique_ptr<qor::Product> product = repository->Load("Large", hold, error);
    ASSERT_NE(product, nullptr) << error;
    copy = HeapInUse() - before;
  }
  // Room for two copies of the product and a half, what a page holds beside its copy counted.
  settings.workspaces.memoryPerSession = copy * 5 / 2;
  ServedRepository server(settings);
  ASSERT_TRUE(server.Started()) << server.Error();
  const std::string cookie = server.SignIn();
  std::vector<std::unique_ptr<LivePage>> pages;
  std::string refusal;
  for (int opened = 0; opened < 4 && refusal.empty(); ++opened) {
    pages.push_back(std::make_unique<LivePage>(server, cookie, "Large"));
    ASSERT_TRUE(pages.back()->Open());
    const json answer = pages.back()->Run({{"select", "Large/P1"}, {"edit"}});
    if (opened == 0) {
      ASSERT_FALSE(answer.contains("error")) << answer.dump();
      EXPECT_TRUE(answer["running"]);
    }
    refusal = answer.value("error", "");
  }
  EXPECT_NE(refusal.find("--session-memory"), std::string::npos) << refusal;
  // Another session has a budget of its own.
  LivePage other(server, "Large");
  ASSERT_TRUE(other.Open());
  const json answer = other.Run({{"select", "Large/P2"}});
  EXPECT_FALSE(answer.contains("error")) << answer.dump();
}

} // namespace
} // namespace zundrel::web::testing
