// Runs `zundrel diff` on model files and a repository's head: what it prints, and its exit status
// (0 equal, 1 different, 2 when one cannot be read).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// The tests edit copies of this file by position and expect its values in the output, so
// reordering its parameters or children breaks kEdits and the texts below.
const std::string kSample = ZUNDREL_SAMPLES_DIR "/bracket.zmodel.json";

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string errors;
};

// A file that cannot be opened gives "" here, the same as an empty one.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class DiffProgramTest : public testing::Test {
protected:
  // The folder bears the test's name, which is unique within the fixture. It is removed first
  // because a run that was killed never reached TearDown, and its files would still be there.
  void SetUp() override {
    _folder = std::filesystem::path(testing::TempDir()) /
              ("zundrel-diff-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(_folder);
    std::filesystem::create_directories(_folder);
  }
  void TearDown() override { std::filesystem::remove_all(_folder); }

  /// The sample with `edit` made, written as a model file of the test's folder.
  template <typename Edit> std::string Written(const std::string& name, Edit edit, int indent = 2) {
    // The ordered Json keeps the fields in the sample's order, so a copy differs from it only by
    // the edit and the indent.
    Json model = Json::parse(ReadFile(kSample));
    edit(model);
    const std::filesystem::path file = _folder / name;
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before a program reads it.
    std::ofstream(file) << model.dump(indent);
    return file.string();
  }

  /// Runs zundrel with `arguments` (each quoted for the shell), its outputs caught in files.
  ProgramRun Run(const std::vector<std::string>& arguments) {
    std::string command = std::string("'") + ZUNDREL_PROGRAM + "'";
    for (const std::string& argument : arguments)
      command += " '" + argument + "'";
    // Each run overwrites both files; the texts are copied into the ProgramRun, so an earlier
    // result survives a later run.
    command += " >'" + (_folder / "out").string() + "' 2>'" + (_folder / "errors").string() + "'";
    const int raw = std::system(command.c_str());
    ProgramRun run;
    // std::system answers a wait status, not the exit status: on Linux an exit with 1 arrives as
    // 256, and WEXITSTATUS turns it back into 1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(_folder / "out");
    run.errors = ReadFile(_folder / "errors");
    return run;
  }

  std::filesystem::path _folder;
};

// Makes one change of each sort the tests look for. Values are stored in metres, so 0.125 is shown
// as 125 mm. Entry 11 is Painted; erasing it leaves the entries before it, Length at 0 among them,
// where they were.
const auto kEdits = [](Json& model) {
  model["root"]["parameters"][0]["value"] = 0.125;
  model["root"]["parameters"].erase(11);
  model["root"]["children"][0]["title"] = "Left arm";
};

TEST_F(DiffProgramTest, ProductsThatLoadAlikeAreEqual) {
  // Written another way, with a field at its default: the same product.
  const std::string same = Written(
      "same.zmodel.json", [](Json& model) { model["root"]["parameters"][0]["valueMode"] = 1; }, 4);
  const ProgramRun run = Run({"diff", kSample, same});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.errors, "");
}

// The whole text is compared, so the order counts too: the removal comes first, although kEdits
// makes it second, then the changes, the root's parameter before its child.
TEST_F(DiffProgramTest, DifferentProductsExitOneListingEachChange) {
  const ProgramRun run = Run({"diff", kSample, Written("b.zmodel.json", kEdits)});
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_EQ(run.out, "removed parameter Bracket/Painted\n"
                     "changed parameter Bracket/Length\n"
                     "  value: 120 mm \u2192 125 mm\n"
                     "changed object Bracket/Arm.1\n"
                     "  title: \"Arm\" \u2192 \"Left arm\"\n");
}

TEST_F(DiffProgramTest, JsonAndAPathNarrowingIt) {
  const std::string edited = Written("b.zmodel.json", kEdits);
  const ProgramRun run = Run({"diff", "--json", kSample, edited, "Bracket/Arm.1"});
  EXPECT_EQ(run.status, 1) << run.errors;
  // With exceptions off, bad JSON gives a discarded value, so the next line can fail showing the
  // output instead of throwing.
  const Json document = Json::parse(run.out, nullptr, false);
  ASSERT_FALSE(document.is_discarded()) << run.out;
  EXPECT_EQ(document["from"], kSample);
  EXPECT_EQ(document["equal"], false);
  ASSERT_EQ(document["changed"].size(), 1u);
  EXPECT_EQ(document["changed"][0]["path"], "Bracket/Arm.1");
  EXPECT_EQ(document["removed"], Json::array());

  // The files still differ, but not at Width, so narrowing to it gives status 0 and no output.
  const ProgramRun elsewhere = Run({"diff", kSample, edited, "Bracket/Width"});
  EXPECT_EQ(elsewhere.status, 0) << elsewhere.errors;
  EXPECT_EQ(elsewhere.out, "");
}

// The part after # names the product in the repository; with no @ after it, the head is meant. The
// path hides the other two edits.
TEST_F(DiffProgramTest, ARepositoryHeadComparesWithAFile) {
  const std::string url = "sqlite:" + (_folder / "team.db").string();
  ASSERT_EQ(Run({"import", kSample, url}).status, 0);
  const ProgramRun run = Run({"diff", url + "#Bracket", Written("b.zmodel.json", kEdits), "Bracket/Length"});
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_EQ(run.out, "changed parameter Bracket/Length\n  value: 120 mm \u2192 125 mm\n");
}

TEST_F(DiffProgramTest, EveryKindOfProductComparesWithEveryOther) {
  // The sample's Length is 120 mm; the main line's head 125 mm (revision 2), version v0 the import,
  // and the branch trial from the head 130 mm (revision 3).
  const std::string url = "sqlite:" + (_folder / "team.db").string();
  ASSERT_EQ(Run({"import", kSample, url}).status, 0);
  ASSERT_EQ(Run({"version", url + "#Bracket", "v0"}).status, 0);
  // Changes Length through a replayed script; point is "" for the main line or "@trial" for the
  // branch. The script names team.db without a folder and Run changes no directory, so the later
  // diffs see the edit only if replay looks beside the script.
  auto edit = [&](const std::string& point, const std::string& millimetres) {
    std::ofstream(_folder / "edit.zjl") << "model sqlite:team.db#Bracket" << point
                                        << "\nlocale keys\nselect Bracket/Length\nedit\n"
                                           "type PlmParamValueEditor \""
                                        << millimetres << "\"\nok\n";
    const ProgramRun run = Run({"replay", (_folder / "edit.zjl").string()});
    ASSERT_EQ(run.status, 0) << run.out << run.errors;
  };
  // The order gives each name its value: v0 was set before this edit and stays at 120, trial
  // starts from 125, and the second edit moves only trial to 130.
  edit("", "125");
  ASSERT_EQ(Run({"branch", url + "#Bracket", "trial"}).status, 0);
  edit("@trial", "130");
  const std::string head = url + "#Bracket";
  const struct {
    std::string a;
    std::string b;
    const char* change; // "" when equal
  } pairs[] = {
      {kSample, head, "120 mm \u2192 125 mm"},
      {head, head + "@trial", "125 mm \u2192 130 mm"},
      {head + "@trial", head + "@v0", "130 mm \u2192 120 mm"},
      {head + "@v0", head + "@2", "120 mm \u2192 125 mm"},
      {head + "@2", kSample, "125 mm \u2192 120 mm"},
      {head + "@v0", kSample, ""},
      {head + "@3", head + "@trial", ""},
  };
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.a + " " + pair.b);
    const ProgramRun run = Run({"diff", pair.a, pair.b, "Bracket/Length"});
    // An empty change has the terminator as its first character, which counts as false, so such a
    // row expects status 0 and no output.
    EXPECT_EQ(run.status, *pair.change ? 1 : 0) << run.errors;
    EXPECT_EQ(run.out, *pair.change ? "changed parameter Bracket/Length\n  value: " + std::string(pair.change) + "\n"
                                    : std::string());
  }
  // An unknown name after @ must give 2, so that it cannot be taken for a difference.
  const ProgramRun missing = Run({"diff", head + "@v9", head});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.errors.find("Bracket has no branch or version v9"), std::string::npos) << missing.errors;
}

// Messages are searched for, not compared whole, as a reason may follow the file's name. The third
// case differs from Bracket/Width above: that path exists and is equal, this one is in neither
// file.
TEST_F(DiffProgramTest, WhatCannotBeReadStopsWithTwoNamingIt) {
  const std::string missing = (_folder / "missing.zmodel.json").string();
  std::ofstream(_folder / "broken.zmodel.json") << "{ \"format\": ";
  const std::string broken = (_folder / "broken.zmodel.json").string();
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"diff", kSample, missing}, missing + ": "},
      {{"diff", broken, kSample}, broken + ":"},
      {{"diff", kSample, kSample, "Bracket/Nothing"},
       "zundrel diff: nothing at 'Bracket/Nothing' in " + kSample + " or " + kSample + "\n"},
      {{"diff", kSample}, "b is required"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = Run(c.arguments);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(run.out, "");
  }
}

} // namespace
