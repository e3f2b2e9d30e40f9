// Runs the real zundrel program on journals that cannot be run or whose expectations fail, and
// checks its exit status, messages and summary.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kData = ZUNDREL_RUNNER_DATA_DIR;

using zundrel_test::Contains;
using zundrel_test::ProgramRun;
using zundrel_test::ReadFile;

ProgramRun RunProgram(const std::vector<std::string>& arguments) {
  return zundrel_test::RunProgram(ZUNDREL_PROGRAM, arguments);
}

std::string Journal(const char* name) {
  return (kData / name).string();
}

struct UnrunnableCase {
  const char* name;
  const char* journal;
  const char* message; // on the error stream, after "<journal path>:"
  // Test listings show the case by its name.
  friend void PrintTo(const UnrunnableCase& c, std::ostream* out) { *out << c.name; }
};

class UnrunnableJournalTest : public testing::TestWithParam<UnrunnableCase> {};

TEST_P(UnrunnableJournalTest, StopsWithStatusTwoNamingTheLine) {
  const std::string journal = Journal(GetParam().journal);
  const ProgramRun run = RunProgram({"replay", "--quiet", journal});
  EXPECT_EQ(run.status, 2) << run.out << run.errors;
  EXPECT_TRUE(Contains(run.errors, journal + ":" + GetParam().message)) << run.errors;
  // What follows the line that stopped the journal never runs: its failing expectation is silent.
  EXPECT_FALSE(Contains(run.out, "failed:")) << run.out;
  EXPECT_TRUE(Contains(run.out, "0 passed, 1 failed\n")) << run.out;
  EXPECT_FALSE(std::filesystem::exists(kData / "never-written.zmodel.json"));
}

INSTANTIATE_TEST_SUITE_P(
    Journals, UnrunnableJournalTest,
    testing::Values(UnrunnableCase{"UnknownCommand", "unknown-command.zjl", "5: unknown command 'frobnicate'"},
                    UnrunnableCase{"BadQuoting", "bad-quoting.zjl", "5: bad quoting: a quoted word is not closed"},
                    UnrunnableCase{"EventOnDisabledControl", "disabled-control.zjl",
                                   "5: 'PlmParamNameEditor' is disabled"},
                    UnrunnableCase{"MissingControl", "missing-control.zjl", "5: the front-most frame"},
                    UnrunnableCase{"MissingModel", "missing-model.zjl", "2: "},
                    UnrunnableCase{"NoModelLine", "no-model.zjl", "2: 'select' needs a model"}),
    [](const testing::TestParamInfo<UnrunnableCase>& info) { return std::string(info.param.name); });

TEST(UnrunnableJournalTest, MissingModelIsNamed) {
  const ProgramRun run = RunProgram({"replay", Journal("missing-model.zjl")});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Contains(run.errors, "no-such-model.zmodel.json")) << run.errors;
}

TEST(FailingExpectationTest, ReportsLineExpectedAndFoundAndGoesOn) {
  const std::string journal = Journal("failing-expectation.zjl");
  const ProgramRun run = RunProgram({"replay", "--quiet", journal});
  EXPECT_EQ(run.status, 1) << run.out << run.errors;
  EXPECT_TRUE(Contains(run.out, journal + ":4: failed: expect param Plate/Length value 0.5\n"
                                          "  expected: 0.5\n"
                                          "  found:    0.0125\n"))
      << run.out;
  // The replay went on to the next failure; the expectations that hold print nothing.
  EXPECT_TRUE(Contains(run.out, journal + ":6: failed: expect param Plate/Name title \"Part name\"\n"
                                          "  expected: \"Part name\"\n"
                                          "  found:    Name\n"))
      << run.out;
  EXPECT_FALSE(Contains(run.out, ":5:")) << run.out;
  EXPECT_TRUE(run.errors.empty()) << run.errors;
  EXPECT_TRUE(Contains(run.out, "0 passed, 1 failed\n")) << run.out;
}

TEST(SeveralJournalsTest, EachRunsAndTheSummaryEndsTheOutput) {
  const ProgramRun run =
      RunProgram({"replay", Journal("holding.zjl"), Journal("failing-expectation.zjl"), Journal("holding.zjl")});
  EXPECT_EQ(run.status, 1) << run.out << run.errors;
  const std::string summary = "2 passed, 1 failed\n";
  ASSERT_GE(run.out.size(), summary.size());
  EXPECT_EQ(run.out.substr(run.out.size() - summary.size()), summary) << run.out;
  // The transcript echoes each command; facts and notes sit under it, indented.
  EXPECT_TRUE(Contains(run.out, "\nshow Plate/Length\n  {\n")) << run.out;
}

TEST(ProgramTest, ChecksAndShowsModels) {
  const std::string model = (kData / "plate.zmodel.json").string();
  const ProgramRun check = RunProgram({"check", model});
  EXPECT_EQ(check.status, 0) << check.errors;
  EXPECT_TRUE(Contains(check.out, model + ": ok")) << check.out;

  const ProgramRun bad = RunProgram({"check", (kData / "broken.zmodel.json").string()});
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(Contains(bad.errors, "broken.zmodel.json")) << bad.errors;

  const ProgramRun shown = RunProgram({"show", model, "Plate/Length"});
  EXPECT_EQ(shown.status, 0) << shown.errors;
  EXPECT_TRUE(Contains(shown.out, "0.0125")) << shown.out;

  const ProgramRun missing = RunProgram({"show", model, "Plate/Nothing"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(Contains(missing.errors, "Plate/Nothing")) << missing.errors;
}

TEST(ProgramTest, CheckListsFormulasStaleOrMarkedWithStatusOne) {
  const ProgramRun check =
      RunProgram({"check", (kData / "formulas.zmodel.json").string(), (kData / "plate.zmodel.json").string()});
  EXPECT_EQ(check.status, 1) << check.errors;
  EXPECT_TRUE(Contains(check.out, "formulas.zmodel.json: 3 formulas to look at")) << check.out;
  EXPECT_TRUE(Contains(check.out, "  stale: Plate/Half: formula \"Length / 2\": stored 0.05 m, computed 0.1 m\n"))
      << check.out;
  EXPECT_TRUE(Contains(check.out, "  Formula/Cycle: Plate/A: formula \"B + 1\": a cycle: Plate/A uses Plate/B, which "
                                  "uses Plate/A (stored 1)\n"))
      << check.out;
  EXPECT_FALSE(Contains(check.out, "Plate/Area")) << check.out;
  EXPECT_TRUE(Contains(check.out, "plate.zmodel.json: ok")) << check.out;
}

TEST(ProgramTest, UsageErrorsAreStatusTwo) {
  EXPECT_EQ(RunProgram({"replay"}).status, 2);
  EXPECT_EQ(RunProgram({"--locale", "de", "check", "x"}).status, 2);
  EXPECT_EQ(RunProgram({"--resources", "/no/such/folder", "replay", Journal("holding.zjl")}).status, 2);
  EXPECT_EQ(RunProgram({"--help"}).status, 0);
  const ProgramRun version = RunProgram({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(Contains(version.out, "zundrel ")) << version.out;
}

/// A folder of the current test's own, emptied first.
std::filesystem::path TestFolder(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / ("repository-" + name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

constexpr const char* kEditLength = "locale keys\n"
                                    "select Plate/Length\n"
                                    "edit\n"
                                    "type PlmParamValueEditor \"20\"\n"
                                    "ok\n"
                                    "expect param Plate/Length value 0.02\n";

TEST(RepositoryProgramTest, ImportExportJournalHistoryAndRevertWorkOnOneProduct) {
  const std::filesystem::path folder = TestFolder("cycle");
  const std::string url = "sqlite:" + (folder / "team.db").string();
  // The model file as the project writes it: what an export must give back byte for byte.
  const ProgramRun formatted = RunProgram({"show", (kData / "plate.zmodel.json").string()});
  ASSERT_EQ(formatted.status, 0) << formatted.errors;
  WriteFile(folder / "plate.zmodel.json", formatted.out);

  const ProgramRun imported = RunProgram({"import", (folder / "plate.zmodel.json").string(), url});
  ASSERT_EQ(imported.status, 0) << imported.errors;
  EXPECT_TRUE(Contains(imported.out, "#Plate: imported as revision 1")) << imported.out;
  const ProgramRun again = RunProgram({"import", (folder / "plate.zmodel.json").string(), url});
  EXPECT_EQ(again.status, 2);
  EXPECT_TRUE(Contains(again.errors, "already holds a product Plate")) << again.errors;

  const ProgramRun exported = RunProgram({"export", url + "#Plate", (folder / "exported.zmodel.json").string()});
  ASSERT_EQ(exported.status, 0) << exported.errors;
  EXPECT_EQ(ReadFile(folder / "exported.zmodel.json"), formatted.out);

  // The journal names the repository from its own folder and commits each step that changed it.
  WriteFile(folder / "edit.zjl", std::string("model sqlite:team.db#Plate\n") + kEditLength);
  const ProgramRun replayed = RunProgram({"--author", "alice", "replay", (folder / "edit.zjl").string()});
  ASSERT_EQ(replayed.status, 0) << replayed.out << replayed.errors;
  EXPECT_TRUE(Contains(replayed.out, "  committed: revision 2\n")) << replayed.out;
  const ProgramRun shown = RunProgram({"show", url + "#Plate", "Plate/Length"});
  EXPECT_TRUE(Contains(shown.out, "0.02")) << shown.out << shown.errors;

  const ProgramRun history = RunProgram({"history", url, "Plate/Length"});
  ASSERT_EQ(history.status, 0) << history.errors;
  EXPECT_TRUE(Contains(history.out, "alice  QORPLMParmEditCmd\n  value: 0.0125 \u2192 0.02\n")) << history.out;
  EXPECT_TRUE(Contains(RunProgram({"history", url, "Plate/Name"}).out, "no revision changed it since the import"));

  const ProgramRun reverted = RunProgram({"--author", "bob", "revert", url + "#Plate", "2"});
  ASSERT_EQ(reverted.status, 0) << reverted.errors;
  EXPECT_TRUE(Contains(reverted.out, "revision 2 reverted as revision 3")) << reverted.out;
  // Taking the edit back twice would write over the revert itself.
  const ProgramRun twice = RunProgram({"revert", url + "#Plate", "2"});
  EXPECT_EQ(twice.status, 1);
  EXPECT_TRUE(Contains(twice.errors, "Plate/Length was changed again by bob")) << twice.errors;
  const ProgramRun missing = RunProgram({"revert", url + "#Plate", "9"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(Contains(missing.errors, "there is no such revision")) << missing.errors;

  // After the edit and its revert the product is the file imported, byte for byte.
  ASSERT_EQ(RunProgram({"export", url + "#Plate", (folder / "back.zmodel.json").string()}).status, 0);
  EXPECT_EQ(ReadFile(folder / "back.zmodel.json"), formatted.out);
}

struct RefusedRepositoryCase {
  const char* name;
  const char* model;  // the journal's model line, in a folder "journal" beside the repository
  const char* option; // given to replay before the journal, or ""
  const char* message;
  friend void PrintTo(const RefusedRepositoryCase& c, std::ostream* out) { *out << c.name; }
};

class RefusedRepositoryTest : public testing::TestWithParam<RefusedRepositoryCase> {};

TEST_P(RefusedRepositoryTest, StopsWithStatusTwoNamingTheLineAndCommitsNothing) {
  const RefusedRepositoryCase& refused = GetParam();
  const std::filesystem::path folder = TestFolder(refused.name);
  const std::string url = "sqlite:" + (folder / "team.db").string();
  ASSERT_EQ(RunProgram({"import", (kData / "plate.zmodel.json").string(), url}).status, 0);
  std::filesystem::create_directories(folder / "journal");
  WriteFile(folder / "journal" / "edit.zjl", std::string("model ") + refused.model + "\n" + kEditLength);
  std::vector<std::string> arguments{"replay"};
  if (*refused.option) arguments.push_back(refused.option);
  arguments.push_back((folder / "journal" / "edit.zjl").string());
  const ProgramRun run = RunProgram(arguments);
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_TRUE(Contains(run.errors, "edit.zjl:1: ")) << run.errors;
  EXPECT_TRUE(Contains(run.errors, refused.message)) << run.errors;
  EXPECT_FALSE(Contains(run.errors, "secret")) << run.errors;
  EXPECT_TRUE(Contains(RunProgram({"history", url, "Plate/Length"}).out, "no revision changed it"));
}

const RefusedRepositoryCase kRefusedRepositories[] = {
    {"OutsideTheFolder", "sqlite:../team.db#Plate", "", "it leads outside the journal's folder"},
    {"AServerWithoutLeave", "postgresql://user:secret@localhost/team#Plate", "",
     "a journal commits only to an SQLite file inside its folder"},
    {"NoRoot", "sqlite:../team.db", "--write-anywhere", "no product root after the URL"},
    {"NoSuchProduct", "sqlite:../team.db#Bracket", "--write-anywhere", "no product Bracket there"},
    {"NoSuchFile", "sqlite:missing.db#Plate", "", "no such repository file"},
};

INSTANTIATE_TEST_SUITE_P(Journals, RefusedRepositoryTest, testing::ValuesIn(kRefusedRepositories),
                         [](const testing::TestParamInfo<RefusedRepositoryCase>& info) { return info.param.name; });

} // namespace
