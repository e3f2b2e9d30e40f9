// What the programs do to SQLite files: no save, export or journal ever writes over a repository the
// session holds open (or its log), nor over another SQLite database unless forced; reading a
// repository writes nothing, a file of another program or version is refused as it was, a read-only
// one is read; a FIFO or device is named as such; a journal's repository with another hard link is
// refused. All through the real zundrel program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Run uses this number as both uid and gid. It must differ from 0, which Run takes to mean that
// the user stays as it is.
constexpr uid_t kNobody = 65534;

// SetUp writes this text to outputs/m.zmodel.json, the file Import hands to the program. Tests
// depend on its names and value: exports ask for #Bracket, journals select Bracket/Length, and the
// read-only test looks for 0.1 in what show prints.
const std::string kModel = R"({"format": "zundrel-model", "version": 1, "root": {"id": "Bracket", "parameters": [)"
                           R"({"id": "Length", "type": "LengthParameter", "value": 0.1}]}})";

// Binary mode and the copy of the whole stream buffer keep the bytes as they are, so two results
// compare like the files themselves. A file that cannot be opened gives "", the same as an empty
// one; where the difference matters, check the exit status first, as Exported does.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The status is the exit code, or -1 when a signal ended the program, so a run stopped by the
// alarm matches neither the 0 nor the 2 that tests expect.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string errors;
};

/// A scratch folder any user may enter, with its outputs kept apart from what a test looks at.
class RepositoryFiles : public testing::Test {
protected:
  // mkdtemp makes a folder that its owner alone may enter, so the root is opened to 0755 before
  // another user runs the program in it. The modes are set by chmod because the umask would take
  // bits away from the mode a folder is created with.
  void SetUp() override {
    // mkdtemp writes the real name over the X's, so the pattern has to be a string of its own that
    // can be changed, and it holds the folder's path afterwards.
    std::string pattern = (fs::temp_directory_path() / "zundrel-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    _root = pattern;
    ASSERT_EQ(::chmod(_root.c_str(), 0755), 0);
    // Contents lists this folder alone. Captured output, exports and the model file go to outputs,
    // so that they do not count as changes beside a repository.
    fs::create_directory(Folder());
    fs::create_directory(_root / "outputs");
    ASSERT_EQ(::chmod((_root / "outputs").c_str(), 0777), 0);
    std::ofstream(_root / "outputs" / "m.zmodel.json") << kModel;
  }
  // The read-only test can leave the folder at 0555, where a user other than root could not remove
  // the files in it; the write permission comes back before the tree is deleted.
  void TearDown() override {
    ::chmod(Folder().c_str(), 0755);
    fs::remove_all(_root);
  }

  fs::path Folder() const { return _root / "files"; }
  // Gives the repository's address without a product; callers append one, as in Url("r.db") +
  // "#Bracket". Expected messages are built from the same text, so they match the address the
  // program was given.
  std::string Url(const std::string& name) const { return "sqlite:" + (Folder() / name).string(); }

  /// Runs zundrel, as the user `user` when given (root may write anything); a run that hangs is
  /// stopped after a minute.
  ProgramRun Run(const std::vector<std::string>& arguments, uid_t user = 0) const {
    // Both files are used again by the next run and emptied when it opens them. Their contents are
    // therefore copied into the result before Run returns.
    const fs::path out = _root / "outputs" / "out";
    const fs::path errors = _root / "outputs" / "errors";
    const pid_t child = ::fork();
    if (child == 0) {
      // The outputs are opened before the user changes: an earlier run as root may have made these
      // files with a mode, cut by the umask, that keeps another user from writing them.
      const int output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      const int messages = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      // The codes 120 to 122 mark a child that failed before the program started, apart from the 0
      // and 2 that tests expect. _exit leaves out the exit handlers and buffered output that the
      // child copied from the test process.
      if (output < 0 || messages < 0 || ::dup2(output, 1) < 0 || ::dup2(messages, 2) < 0) ::_exit(120);
      // The group has to change first: once the process has given up root, it may no longer set
      // its group.
      if (user != 0 && (::setgid(user) != 0 || ::setuid(user) != 0)) ::_exit(121);
      ::alarm(60);
      // The alarm just set stays in force across execv, so it also stops the program that takes
      // this process's place.
      std::vector<std::string> words{ZUNDREL_PROGRAM};
      words.insert(words.end(), arguments.begin(), arguments.end());
      // argv points into the strings of words, so words must be complete before the first pointer
      // is taken; adding to it later could move the strings.
      std::vector<char*> argv;
      for (std::string& word : words)
        argv.push_back(word.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(122);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // waitpid has returned, so the program has finished writing when the two files are read.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(errors)};
  }

  // The assertion returns from this helper, not from the test that called it; a test goes on after
  // a failed import and fails again in its own checks.
  void Import(const std::string& url) const {
    const ProgramRun run = Run({"import", (_root / "outputs" / "m.zmodel.json").string(), url});
    ASSERT_EQ(run.status, 0) << run.errors;
  }
  /// The model the repository holds, as an export writes it ("" when it cannot).
  std::string Exported(const std::string& url) const {
    const fs::path file = _root / "outputs" / "exported.zmodel.json";
    // Without this, the result of an earlier call could be taken for the new one, and the export
    // would meet a file already at its target.
    fs::remove(file);
    return Run({"export", url + "#Bracket", file.string()}).status == 0 ? ReadFile(file) : std::string();
  }
  /// Every file of the folder with its contents.
  std::vector<std::string> Contents() const {
    // An entry is "name=contents" for a regular file and the bare name for anything else, so a
    // FIFO is never opened. A directory is listed in no fixed order; sorting makes two snapshots
    // equal when names and bytes are. A log or journal file left beside a database shows up as an
    // extra entry.
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(Folder())) {
      const std::string name = entry.path().filename();
      found.push_back(entry.is_regular_file() ? name + "=" + ReadFile(entry.path()) : name);
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path _root;
};

// Runs the statements of sql in turn on a new file. The database is closed before returning, so a
// caller can take the file's bytes as final. SQLite allocates the failure text, which has to go
// back through sqlite3_free; that accepts the null left by a success.
void MakeDatabase(const fs::path& file, const std::string& sql) {
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &database), SQLITE_OK);
  char* failure = nullptr;
  EXPECT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &failure), SQLITE_OK) << (failure ? failure : "");
  sqlite3_free(failure);
  sqlite3_close(database);
}

// ---- Saves never over a repository ----

struct OwnFileCase {
  // Becomes part of the test's name, so it may hold letters and digits but no spaces.
  const char* name;
  /// The target, given the repository file.
  std::function<fs::path(const fs::path& repository)> target;
  // Ends in a space because the message goes on with the repository's address.
  const char* reason;
  // GoogleTest finds this function through the type of its argument and prints the case by name
  // rather than as raw bytes.
  friend void PrintTo(const OwnFileCase& c, std::ostream* out) { *out << c.name; }
};

// The fixture is already a testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base. The bool says whether --force is given.
class ExportOverItsRepository : public RepositoryFiles,
                                public testing::WithParamInterface<std::tuple<OwnFileCase, bool>> {};

TEST_P(ExportOverItsRepository, IsRefusedForcedOrNotAndTheRepositoryKeepsItsProduct) {
  const auto& [c, force] = GetParam();
  Import(Url("r.db"));
  const std::string before = Exported(Url("r.db"));
  ASSERT_FALSE(before.empty());
  // The target is worked out after the import because one case makes its link at this moment, next
  // to a repository that must already exist.
  std::vector<std::string> arguments{"export", Url("r.db") + "#Bracket", c.target(Folder() / "r.db").string()};
  if (force) arguments.push_back("--force");
  const ProgramRun run = Run(arguments);
  EXPECT_EQ(run.status, 2);
  // The message is searched for rather than compared whole, since its start depends on the target.
  // Through a link it still names the repository by its own address: "it is the repository
  // sqlite:<folder>/r.db", not the link.
  EXPECT_TRUE(Contains(run.errors, std::string("cannot save (") + c.reason + "sqlite:" + (Folder() / "r.db").string() +
                                       ", which this program has open); nothing was written"))
      << run.errors;
  EXPECT_EQ(Exported(Url("r.db")), before) << "the repository still holds its product";
}

// Combine crosses three targets with forced and not forced, which makes six tests, such as ItsLog
// and ItsLogForced.
INSTANTIATE_TEST_SUITE_P(
    Targets, ExportOverItsRepository,
    testing::Combine(
        testing::Values(OwnFileCase{"TheFile", [](const fs::path& file) { return file; }, "it is the repository "},
                        OwnFileCase{"ALinkToIt",
                                    [](const fs::path& file) {
                                      // The link holds the bare name r.db, which is read from the
                                      // link's own folder.
                                      fs::create_symlink(file.filename(), file.parent_path() / "link");
                                      return file.parent_path() / "link";
                                    },
                                    "it is the repository "},
                        OwnFileCase{"ItsLog", [](const fs::path& file) { return fs::path(file.string() + "-wal"); },
                                    "it is the write-ahead log of the repository "}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<OwnFileCase, bool>>& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Forced" : "");
    });

TEST_F(RepositoryFiles, ExportOverAnotherDatabaseNeedsForce) {
  Import(Url("r.db"));
  MakeDatabase(Folder() / "theirs.db", "CREATE TABLE kept (x); INSERT INTO kept VALUES (1);");
  const std::string theirs = ReadFile(Folder() / "theirs.db");
  const ProgramRun refused = Run({"export", Url("r.db") + "#Bracket", (Folder() / "theirs.db").string()});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.errors, (Folder() / "theirs.db").string() +
                                ": cannot save (it is an SQLite database, which a save replaces only when forced); "
                                "nothing was written (zundrel export --force replaces it)\n");
  // Comparing inside EXPECT_TRUE keeps the bytes of a binary database out of the output when the
  // check fails.
  EXPECT_TRUE(ReadFile(Folder() / "theirs.db") == theirs);
  const ProgramRun forced = Run({"export", Url("r.db") + "#Bracket", (Folder() / "theirs.db").string(), "--force"});
  EXPECT_EQ(forced.status, 0) << forced.errors;
  // After the forced save the path holds a plain model, equal byte for byte to a fresh export, and
  // nothing of the database.
  EXPECT_EQ(ReadFile(Folder() / "theirs.db"), Exported(Url("r.db")));
}

TEST_F(RepositoryFiles, AJournalNeverSavesOverTheRepositoryItHoldsOpen) {
  Import(Url("r2.db"));
  const std::string before = Exported(Url("r2.db"));
  // The second target is the shared-memory file that SQLite keeps beside a database in write-ahead
  // mode; replacing it would disturb the open repository too.
  for (const std::string target : {"r2.db", "r2.db-shm"}) {
    std::ofstream(Folder() / "save.zjl") << "model sqlite:r2.db#Bracket\nsave " + target + "\n";
    const ProgramRun run = Run({"replay", (Folder() / "save.zjl").string()});
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_TRUE(Contains(run.errors, "save.zjl:2: cannot save: " + target + ": cannot save (it is ") &&
                Contains(run.errors, "the repository sqlite:" + (Folder() / "r2.db").string() +
                                         ", which this program has open); nothing was written"))
        << run.errors;
    // The model line is not counted as passed, so the refused save alone makes up the sum.
    EXPECT_TRUE(Contains(run.out, "0 passed, 1 failed")) << run.out << run.errors;
    EXPECT_EQ(Exported(Url("r2.db")), before);
  }
}

// ---- Reading writes nothing ----

struct ForeignCase {
  const char* name;
  // Makes the file at the given path; the test takes its snapshot afterwards, so whatever this
  // leaves counts as the state to keep.
  std::function<void(const fs::path& file)> make;
  // What stands between the repository's address and the end of the line; the test compares the
  // whole error output.
  const char* message;
  friend void PrintTo(const ForeignCase& c, std::ostream* out) { *out << c.name; }
};

class ReadingAForeignFile : public RepositoryFiles, public testing::WithParamInterface<ForeignCase> {};

TEST_P(ReadingAForeignFile, IsRefusedAndLeavesItByteForByte) {
  GetParam().make(Folder() / "f.db");
  const std::vector<std::string> before = Contents();
  // The commands include revert, which would write if it got past opening. The product and
  // parameter named need not exist, because the refusal comes first. The first list spells out its
  // type since the loop deduces the element type from it; the bare braces take the same type.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"show", Url("f.db") + "#Big"},
                                                    {"check", Url("f.db") + "#Big"},
                                                    {"history", Url("f.db"), "Big/Length"},
                                                    {"revert", Url("f.db") + "#Big", "2"}}) {
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.status, 2) << arguments[0];
    EXPECT_EQ(run.errors, "cannot open the repository " + Url("f.db") + ": " + GetParam().message + "\n")
        << arguments[0];
    // The snapshot is taken once for the four commands, so a change made by one of them also fails
    // the checks of those after it.
    EXPECT_TRUE(Contents() == before) << arguments[0] << ": the file was changed, or files made beside it";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadingAForeignFile,
    testing::Values(ForeignCase{"AnotherProgramsDatabase",
                                [](const fs::path& file) {
                                  MakeDatabase(file, "CREATE TABLE big (x); INSERT INTO big VALUES (1);");
                                },
                                "it holds tables of another program, not a repository; it was left unchanged"},
                    ForeignCase{"AnotherApplicationId",
                                [](const fs::path& file) {
                                  // The table and its version 1 would pass for a repository, since
                                  // versions 1 to 2 are read; the application id alone makes this
                                  // a foreign file.
                                  MakeDatabase(file,
                                               "PRAGMA application_id = 7; CREATE TABLE repository (version BIGINT);"
                                               "INSERT INTO repository VALUES (1);");
                                },
                                "it holds tables of another program, not a repository; it was left unchanged"},
                    ForeignCase{"AnotherSchemaVersion",
                                [](const fs::path& file) {
                                  // No application id is set here, so the refusal comes from the
                                  // version: 99 lies outside 1 to 2.
                                  MakeDatabase(
                                      file,
                                      "CREATE TABLE repository (version BIGINT); INSERT INTO repository VALUES (99);");
                                },
                                "its schema is version 99, this program reads versions 1 to 2; it was left unchanged"},
                    ForeignCase{"AnEmptyFile", [](const fs::path& file) { std::ofstream{file}; },
                                "it holds no repository yet (zundrel init or zundrel import makes one)"},
                    ForeignCase{"AModelFile", [](const fs::path& file) { std::ofstream(file) << kModel; },
                                "file is not a database; it was left unchanged"}),
    [](const testing::TestParamInfo<ForeignCase>& info) { return std::string(info.param.name); });

TEST_F(RepositoryFiles, ImportRefusesAnotherProgramsDatabaseAndMakesTheSchemaInAnEmptyFile) {
  MakeDatabase(Folder() / "f.db", "CREATE TABLE big (x); INSERT INTO big VALUES (1);");
  const std::string theirs = ReadFile(Folder() / "f.db");
  const ProgramRun refused = Run({"import", (_root / "outputs" / "m.zmodel.json").string(), Url("f.db")});
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(Contains(refused.errors, "it holds tables of another program, not a repository; it was left unchanged"))
      << refused.errors;
  EXPECT_TRUE(ReadFile(Folder() / "f.db") == theirs);
  // The temporary stream creates a file of zero bytes and closes it at once. SQLite takes such a
  // file for an empty database, so import can build its tables there, where the reading commands
  // report that it holds no repository yet.
  std::ofstream{Folder() / "empty.db"};
  Import(Url("empty.db"));
  EXPECT_FALSE(Exported(Url("empty.db")).empty());
}

/// A repository that the user nobody may read but not write: its file, or its folder too.
class ReadOnlyRepository : public RepositoryFiles, public testing::WithParamInterface<bool> {};

TEST_P(ReadOnlyRepository, IsReadAndLeftAsItWas) {
  ASSERT_EQ(::geteuid(), 0u) << "running the program as another user takes root";
  Import(Url("r.db"));
  const bool folderToo = GetParam();
  ASSERT_EQ(::chmod((Folder() / "r.db").c_str(), 0644), 0);
  // With 0777 the user could still create files beside the repository, which the snapshot would
  // show; with 0555 not even that is possible, and reading has to work without such files.
  ASSERT_EQ(::chmod(Folder().c_str(), folderToo ? 0555 : 0777), 0);
  const std::vector<std::string> before = Contents();
  const ProgramRun shown = Run({"show", Url("r.db") + "#Bracket", "Bracket/Length"}, kNobody);
  EXPECT_EQ(shown.status, 0) << shown.errors;
  EXPECT_TRUE(Contains(shown.out, "0.1")) << shown.out;
  const ProgramRun history = Run({"history", Url("r.db"), "Bracket/Length"}, kNobody);
  EXPECT_EQ(history.status, 0) << history.errors;
  EXPECT_TRUE(Contents() == before) << "reading wrote";
  // A commit says why it cannot be made, and writes nothing.
  std::ofstream(_root / "outputs" / "edit.zjl") << "model " + Url("r.db") +
                                                       "#Bracket\nlocale keys\nselect Bracket/Length\nedit\n"
                                                       "type PlmParamValueEditor \"20\"\nok\n";
  // The journal lies in outputs and the repository in files, outside the journal's folder. The
  // option lifts the refusal this would bring, so that the run gets as far as the missing write
  // permission.
  const ProgramRun commit = Run({"replay", "--write-anywhere", (_root / "outputs" / "edit.zjl").string()}, kNobody);
  EXPECT_EQ(commit.status, 2) << commit.out;
  EXPECT_TRUE(Contains(commit.errors, "read-only here")) << commit.errors;
  EXPECT_TRUE(Contents() == before) << "a refused commit wrote";
}

INSTANTIATE_TEST_SUITE_P(Permissions, ReadOnlyRepository, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "FileAndFolder" : "FileAlone");
                         });

// ---- What is no database file ----

struct SpecialCase {
  const char* name;
  std::function<void(const fs::path& file)> make;
  // Carries its article, because the message puts it straight after "it is ".
  const char* kind;
  friend void PrintTo(const SpecialCase& c, std::ostream* out) { *out << c.name; }
};

class SpecialFileAsRepository : public RepositoryFiles, public testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialFileAsRepository, IsNamedForWhatItIs) {
  GetParam().make(Folder() / "special");
  // One command reads and the other writes. If either waited on the FIFO, the alarm in Run would
  // end it with -1, so the status 2 also shows that the program answered by itself.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"show", Url("special") + "#B"},
        {"import", (_root / "outputs" / "m.zmodel.json").string(), Url("special")}}) {
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.status, 2) << arguments[0];
    EXPECT_EQ(run.errors,
              "cannot open the repository " + Url("special") + ": it is " + GetParam().kind + ", not a database file\n")
        << arguments[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SpecialFileAsRepository,
    testing::Values(SpecialCase{"Fifo", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0); },
                                "a FIFO"},
                    SpecialCase{"NullDeviceMadeHere",
                                [](const fs::path& file) {
                                  ASSERT_EQ(::geteuid(), 0u) << "making a device takes root";
                                  // Device 1, 3 is the null device on Linux. A node of its own in
                                  // the scratch folder keeps the machine's /dev/null out of the
                                  // test.
                                  ASSERT_EQ(::mknod(file.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
                                },
                                "a character device"},
                    SpecialCase{"Folder", [](const fs::path& file) { fs::create_directory(file); }, "a folder"}),
    [](const testing::TestParamInfo<SpecialCase>& info) { return std::string(info.param.name); });

TEST_F(RepositoryFiles, AJournalsRepositoryWithAnotherHardLinkIsRefusedBeforeAnythingRuns) {
  // This folder lies beside files under the same root, because a hard link cannot cross file
  // systems.
  fs::create_directory(_root / "outside");
  const std::string outside = "sqlite:" + (_root / "outside" / "r.db").string();
  Import(outside);
  // The file now has two names and a link count of 2, which the message reports as 1 other. Its
  // name in the journal's folder looks local, but a commit through it would change the file
  // outside as well.
  fs::create_hard_link(_root / "outside" / "r.db", Folder() / "r.db");
  std::ofstream(Folder() / "edit.zjl") << "model sqlite:r.db#Bracket\nlocale keys\nselect Bracket/Length\nedit\n"
                                          "type PlmParamValueEditor \"20\"\nok\n";
  const ProgramRun run = Run({"replay", (Folder() / "edit.zjl").string()});
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_EQ(run.errors, (Folder() / "edit.zjl").string() + ":1: cannot commit to " + Url("r.db") +
                            "#Bracket: it has 1 other hard link, which may lead outside the journal's folder "
                            "(zundrel replay --write-anywhere allows it)\n");
  // The history is asked for through the outside name, so it shows that the shared file itself
  // took no revision.
  EXPECT_TRUE(Contains(Run({"history", outside, "Bracket/Length"}).out, "no revision changed it since the import"));
}

} // namespace
