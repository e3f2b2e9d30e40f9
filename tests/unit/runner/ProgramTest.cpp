// Runs the real zundrel program on journals that cannot be run or whose expectations fail, and
// checks its exit status, messages and summary.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kData = ZUNDREL_RUNNER_DATA_DIR;

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string errors;
};

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Runs zundrel with `arguments` (each quoted for the shell), its outputs caught in files.
ProgramRun RunProgram(const std::vector<std::string>& arguments) {
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(folder);
  std::string command = std::string("'") + ZUNDREL_PROGRAM + "'";
  for (const std::string& argument : arguments)
    command += " '" + argument + "'";
  command += " >'" + (folder / "out").string() + "' 2>'" + (folder / "errors").string() + "'";
  const int raw = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFile(folder / "out");
  run.errors = ReadFile(folder / "errors");
  return run;
}

std::string Journal(const char* name) {
  return (kData / name).string();
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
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

TEST(ProgramTest, UsageErrorsAreStatusTwo) {
  EXPECT_EQ(RunProgram({"replay"}).status, 2);
  EXPECT_EQ(RunProgram({"--locale", "de", "check", "x"}).status, 2);
  EXPECT_EQ(RunProgram({"--resources", "/no/such/folder", "replay", Journal("holding.zjl")}).status, 2);
  EXPECT_EQ(RunProgram({"--help"}).status, 0);
  const ProgramRun version = RunProgram({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(Contains(version.out, "zundrel ")) << version.out;
}

} // namespace
