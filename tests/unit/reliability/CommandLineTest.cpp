// What the zundrel program takes from its command line and shows of what it stores: passwords never
// shown (and warned of when given there), authors that could forge history lines refused and stored
// texts printed escaped, sizes and revision numbers outside their range refused with the range.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kModel = R"({"format": "zundrel-model", "version": 1, "root": {"id": "Bracket", "parameters": [)"
                           R"({"id": "Length", "type": "LengthParameter", "value": 0.1}]}})";

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string errors;
};

class CommandLine : public testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zundrel-line-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    _root = pattern;
    std::ofstream(_root / "m.zmodel.json") << kModel;
  }
  void TearDown() override { fs::remove_all(_root); }

  ProgramRun Run(const std::vector<std::string>& arguments) const {
    std::string command = std::string("timeout --kill-after=5 60 '") + ZUNDREL_PROGRAM + "'";
    for (const std::string& argument : arguments) {
      command += " '";
      for (char c : argument)
        command += c == '\'' ? std::string("'\\''") : std::string(1, c);
      command += "'";
    }
    command += " >'" + (_root / "out").string() + "' 2>'" + (_root / "errors").string() + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(_root / "out"), ReadFile(_root / "errors")};
  }
  std::string Url() const { return "sqlite:" + (_root / "r.db").string(); }

  fs::path _root;
};

// ---- Passwords ----

/// URLs whose password libpq would read, however it is written; none of them reaches a server (the
/// socket folder is missing).
const char* const kSecretUrls[] = {
    "postgresql://zadmin:s3cretPW@/plm?host=/nonexistent-zundrel",
    "postgresql://zadmin:s3cret/PW@/plm?host=/nonexistent-zundrel",
    "postgresql://zadmin:s3c@retPW@/plm?host=/nonexistent-zundrel",
    "postgresql://zadmin:s3c%2FretPW@/plm?host=/nonexistent-zundrel",
    "postgresql:///plm?host=/nonexistent-zundrel&pass%77ord=s3cretPW",
    "postgresql:///plm?host=/nonexistent-zundrel&password=s3cretPW&user=zadmin",
    "postgres:///plm?host=/nonexistent-zundrel&sslpassword=s3cretPW",
    "postgresql://zadmin:s3c#retPW@/plm?host=/nonexistent-zundrel",
};

class PasswordTest : public CommandLine, public testing::WithParamInterface<const char*> {};

TEST_P(PasswordTest, NeverShowsInATranscriptOrAMessageAndIsWarnedOfOnTheCommandLine) {
  const std::string url = std::string(GetParam()) + "#Bracket";
  std::ofstream(_root / "remote.zjl") << "model " + url + "\nshow Bracket/Length\n";
  const ProgramRun replayed = Run({"replay", "--write-anywhere", (_root / "remote.zjl").string()});
  EXPECT_EQ(replayed.status, 2);
  EXPECT_TRUE(Contains(replayed.out, "model postgres")) << replayed.out;
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"show", url},
                                                    {"history", url, "Bracket/Length"},
                                                    {"import", (_root / "m.zmodel.json").string(), GetParam()}}) {
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.status, 2) << arguments[0];
    EXPECT_TRUE(Contains(run.errors, "zundrel: warning: the password in postgres")) << run.errors;
    EXPECT_TRUE(Contains(run.errors, "shows in the process list")) << run.errors;
    EXPECT_TRUE(Contains(run.errors, "PGPASSWORD")) << run.errors;
    for (const char* fragment : {"s3c", "retPW", "PW@"})
      EXPECT_FALSE(Contains(run.out + run.errors, fragment)) << arguments[0] << ": " << run.errors;
  }
  for (const char* fragment : {"s3c", "retPW", "PW@"})
    EXPECT_FALSE(Contains(replayed.out + replayed.errors, fragment)) << replayed.out << replayed.errors;
}

INSTANTIATE_TEST_SUITE_P(Urls, PasswordTest, testing::ValuesIn(kSecretUrls));

TEST_F(CommandLine, AUrlWithoutPasswordIsNotWarnedOf) {
  const ProgramRun run = Run({"show", "postgresql:///plm?host=/nonexistent-zundrel#Bracket"});
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(Contains(run.errors, "warning")) << run.errors;
}

// ---- Authors ----

TEST_F(CommandLine, AnAuthorThatCouldForgeHistoryLinesIsRefusedAndNothingIsCommitted) {
  ASSERT_EQ(Run({"import", (_root / "m.zmodel.json").string(), Url()}).status, 0);
  std::ofstream(_root / "edit.zjl") << "model sqlite:r.db#Bracket\nlocale keys\nselect Bracket/Length\nedit\n"
                                       "type PlmParamValueEditor \"20\"\nok\n";
  for (const std::string author : {"mallory\nrevision 3  2026-12-25T10:31:02.125Z  alice  QORPLMParmEditCmd",
                                   "mallory\x1b[1A\x1b[2Kalice", "tab\there", ""}) {
    const ProgramRun run = Run({"--author", author, "replay", (_root / "edit.zjl").string()});
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_TRUE(Contains(run.errors, "--author: ")) << run.errors;
    EXPECT_TRUE(Contains(run.errors, author.empty() ? "cannot be empty" : "cannot hold a control character"))
        << run.errors;
    EXPECT_FALSE(Contains(run.errors, "\x1b")) << "the refusal shows the escape escaped";
    const ProgramRun reverted = Run({"--author", author, "revert", Url() + "#Bracket", "1"});
    EXPECT_EQ(reverted.status, 2);
  }
  EXPECT_TRUE(Contains(Run({"history", Url(), "Bracket/Length"}).out, "no revision changed it since the import"));
}

TEST_F(CommandLine, HistoryPrintsStoredTextsWithTheirControlCharactersEscaped) {
  ASSERT_EQ(Run({"import", (_root / "m.zmodel.json").string(), Url()}).status, 0);
  std::ofstream(_root / "edit.zjl") << "model sqlite:r.db#Bracket\nlocale keys\nselect Bracket/Length\nedit\n"
                                       "type PlmParamValueEditor \"20\"\nok\n";
  ASSERT_EQ(Run({"--author", "bob", "replay", (_root / "edit.zjl").string()}).status, 0);
  // As another program, or an older one, may have stored them: whoever may write the file may drop
  // the trigger that keeps history as written.
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open((_root / "r.db").c_str(), &database), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(database,
                         "DROP TRIGGER revisions_never_changed; UPDATE revisions SET author = 'mallory' || char(10) || "
                         "'revision 3  alice', "
                         "command = 'edit' || char(27) || '[2K' WHERE revision = 2",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(database);
  const ProgramRun history = Run({"history", Url(), "Bracket/Length"});
  ASSERT_EQ(history.status, 0) << history.errors;
  EXPECT_TRUE(Contains(history.out, "  mallory\\nrevision 3  alice  edit\\x1B[2K\n")) << history.out;
  EXPECT_FALSE(Contains(history.out, "\x1b"));
  EXPECT_FALSE(Contains(history.out, "\nrevision 3")) << "no line of the history is forged";
}

// ---- Numbers ----

struct NumberCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string message;
  friend void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }
};

class OutOfRangeTest : public CommandLine, public testing::WithParamInterface<NumberCase> {};

TEST_P(OutOfRangeTest, IsRefusedWithTheRangeInAShortMessage) {
  ASSERT_EQ(Run({"import", (_root / "m.zmodel.json").string(), Url()}).status, 0);
  std::vector<std::string> arguments;
  for (const std::string& argument : GetParam().arguments)
    arguments.push_back(argument == "URL"     ? Url() + "#Bracket"
                        : argument == "MODEL" ? (_root / "m.zmodel.json").string()
                                              : argument);
  const ProgramRun run = Run(arguments);
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_TRUE(Contains(run.errors, GetParam().message)) << run.errors;
  EXPECT_LT(run.errors.size(), 400u) << run.errors;
  EXPECT_EQ(Run({"history", Url(), "Bracket/Length"}).out, "Bracket/Length: no revision changed it since the import\n");
}

const std::string kSizeRange = "is no size from 0 (no limit) to 9223372036854775807 bytes (8 EiB)";
const std::string kRevisionRange = "is no revision: write a whole number from 1 to 9223372036854775807";

INSTANTIATE_TEST_SUITE_P(
    Arguments, OutOfRangeTest,
    testing::Values(
        NumberCase{"NegativeSize", {"--max-model-size", "-1", "check", "MODEL"}, "'-1' " + kSizeRange},
        NumberCase{"SizeTooLarge",
                   {"--max-model-size", "99999999999999999999999", "check", "MODEL"},
                   "'99999999999999999999999' " + kSizeRange},
        NumberCase{"UnitTooLarge", {"--max-model-size", "8EiB", "check", "MODEL"}, "'8EiB' " + kSizeRange},
        NumberCase{"UnknownUnit", {"--max-model-size", "12parsecs", "check", "MODEL"}, "'12parsecs' is no size"},
        NumberCase{"RevisionZero", {"revert", "URL", "0"}, "'0' " + kRevisionRange},
        NumberCase{"RevisionText", {"revert", "URL", "abc"}, "'abc' " + kRevisionRange},
        NumberCase{
            "RevisionTooLarge", {"revert", "URL", "99999999999999999999"}, "'99999999999999999999' " + kRevisionRange},
        NumberCase{"RevisionNegative", {"revert", "URL", "-3"}, "'-3' " + kRevisionRange}),
    [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

TEST_F(CommandLine, SizesInTheirRangeAreTaken) {
  for (const char* size : {"0", "1000", "4GB", "512MiB", "7EiB", "9223372036854775807"}) {
    const ProgramRun run = Run({"--max-model-size", size, "check", (_root / "m.zmodel.json").string()});
    EXPECT_EQ(run.status, 0) << size << ": " << run.errors;
  }
  const ProgramRun small = Run({"--max-model-size", "10", "check", (_root / "m.zmodel.json").string()});
  EXPECT_EQ(small.status, 2);
  EXPECT_TRUE(Contains(small.errors, "a model file may hold at most 10 bytes")) << small.errors;
}

} // namespace
