// What a save does to what is at its path: it refuses anything but a regular file it may write and
// replace whole, follows symbolic links to the real file, keeps its owner, group and permissions,
// gives new files what the umask allows, and keeps long names within the system's limit.
#include "Files/AtomicFile.h"

#include "Platform/AtomicSave.h"
#include "Platform/SaveTarget.h"

#include <gtest/gtest.h>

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

// Serves as uid and gid, both for the child that AsNobody starts and for files given to another
// owner.
constexpr uid_t kNobody = 65534;
// The old and the new text are both 12 bytes long, so a file's size does not tell whether a save
// took place; tests have to compare the contents.
constexpr const char* kOld = "old contents";
constexpr const char* kNew = "new contents";

// Follows links, unlike StatusOf. A file that is missing or unreadable gives "", which equals
// neither the old nor the new text, so a comparison with either fails.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// lstat describes a link itself rather than the file behind it. If the call fails, the test is
// marked as failed and the caller gets a status of zeros.
struct stat StatusOf(const fs::path& file) {
  struct stat status {};
  EXPECT_EQ(::lstat(file.c_str(), &status), 0) << file;
  return status;
}

/// A scratch folder (any user may write it, so that a save can run as another user).
class TargetFixture : public testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zundrel-target-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    _folder = pattern;
    // mkdtemp gives the folder to its owner alone. Opening it to others lets a save run as nobody
    // create and rename files here, so a refusal in such a test comes from the target and not from
    // the folder.
    ASSERT_EQ(::chmod(_folder.c_str(), 0777), 0);
  }
  void TearDown() override { fs::remove_all(_folder); }

  // The name may lead into a subfolder, which has to exist already. An existing file is
  // overwritten in place, and NUL bytes in the contents are written like others.
  fs::path Write(const std::string& name, const std::string& contents = kOld) const {
    std::ofstream(_folder / name, std::ios::binary) << contents;
    return _folder / name;
  }
  // Hidden entries are listed too, so a temporary file left by a save appears here. The names are
  // sorted because a directory is listed in no fixed order.
  std::vector<std::string> Names(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> Names() const { return Names(_folder); }

  fs::path _folder;
};

// ---- Targets that are refused ----

struct RefusedCase {
  const char* name;
  /// Makes the target in the folder; gives the path to save to.
  std::function<fs::path(const fs::path& folder)> make;
  /// What the message says after the path.
  std::string reason;
  // GoogleTest prints a case through this function; without it a failure would show the bytes of
  // the struct.
  friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
};

// Uses EXPECT rather than ASSERT because an ASSERT can leave only a function that returns void.
fs::path MakeFifo(const fs::path& folder) {
  EXPECT_EQ(::mkfifo((folder / "pipe").c_str(), 0666), 0);
  return folder / "pipe";
}

fs::path MakeNullDevice(const fs::path& folder) {
  EXPECT_EQ(::geteuid(), 0u) << "making a device takes root";
  EXPECT_EQ(::mknod((folder / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  return folder / "null";
}

class RefusedTargetTest : public TargetFixture, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedTargetTest, NothingIsWrittenAndTheMessageSaysWhy) {
  const fs::path target = GetParam().make(_folder);
  const std::vector<std::string> before = Names();
  // The inode number tells whether the file was replaced: a save that puts a new file in the old
  // one's place changes it, even if mode and name stay the same.
  const struct stat was = StatusOf(target);
  std::string error;
  EXPECT_FALSE(qor::WriteFileAtomically(target, kNew, error));
  EXPECT_EQ(error, target.string() + ": cannot save (" + GetParam().reason + "); nothing was written");
  const struct stat is = StatusOf(target);
  EXPECT_EQ(is.st_ino, was.st_ino) << "the same file is still there";
  EXPECT_EQ(is.st_mode, was.st_mode);
  // The same names as before also mean that no temporary file was left.
  EXPECT_EQ(Names(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, RefusedTargetTest,
    testing::Values(RefusedCase{"Fifo", MakeFifo, "it is a FIFO, not a regular file"},
                    RefusedCase{"CopyOfTheNullDevice", MakeNullDevice, "it is a character device, not a regular file"},
                    RefusedCase{"Folder",
                                [](const fs::path& folder) {
                                  fs::create_directory(folder / "sub");
                                  return folder / "sub";
                                },
                                "it is a folder, not a regular file"},
                    RefusedCase{"HardLinked",
                                [](const fs::path& folder) {
                                  // The temporary stream closes at the end of the statement, so
                                  // the contents are in the file before it gets its second name.
                                  // The link count is then 2, one of them the target itself, hence
                                  // "1 other".
                                  std::ofstream(folder / "model") << kOld;
                                  fs::create_hard_link(folder / "model", folder / "other");
                                  return folder / "model";
                                },
                                "it has 1 other hard link, which a new file in its place would leave on the old "
                                "contents"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Never the system's own /dev/null: a save that regressed would replace the machine's device.
TEST_F(TargetFixture, ANullDeviceMadeHereStaysTheSameDeviceAlsoThroughALink) {
  const fs::path device = MakeNullDevice(_folder);
  // A relative link, read from the folder it lies in.
  fs::create_symlink("null", _folder / "link");
  const struct stat was = StatusOf(device);
  for (const fs::path& target : {device, _folder / "link"}) {
    std::string error;
    EXPECT_FALSE(qor::WriteFileAtomically(target, kNew, error));
    // Searched for rather than compared whole, because the message starts with the path and
    // differs when the target is the link.
    EXPECT_NE(error.find("cannot save (it is a character device, not a regular file); nothing was written"),
              std::string::npos)
        << error;
    const struct stat is = StatusOf(device);
    EXPECT_TRUE(S_ISCHR(is.st_mode));
    // st_rdev holds the device's own numbers; with the inode it shows that the node still stands
    // for the same device and was not made anew.
    EXPECT_EQ(is.st_rdev, was.st_rdev);
    EXPECT_EQ(is.st_ino, was.st_ino);
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"link", "null"}));
}

TEST_F(TargetFixture, ALinkToARefusedTargetNamesBoth) {
  MakeFifo(_folder);
  fs::create_symlink(_folder / "pipe", _folder / "link");
  std::string error;
  EXPECT_FALSE(qor::WriteFileAtomically(_folder / "link", kNew, error));
  // The message gives the path the caller asked for and then, in brackets, the one the link leads
  // to, so that the user can find the file that caused the refusal.
  EXPECT_EQ(error, (_folder / "link").string() + " (a link to " + (_folder / "pipe").string() +
                       "): cannot save (it is a FIFO, not a regular file); nothing was written");
}

/// Runs `save` in a child process as the user nobody (root may write any file); answers what the
/// child gave back.
std::string AsNobody(const std::function<std::string()>& save) {
  int output[2];
  if (::pipe(output) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(output[0]);
    // The group goes first, as a process that is no longer root may not set it.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
    const std::string said = save();
    // The child leaves by _exit, so it neither runs on into the remaining tests nor repeats exit
    // work copied from the parent.
    if (::write(output[1], said.data(), said.size()) < 0) ::_exit(4);
    ::_exit(0);
  }
  ::close(output[1]);
  // The parent has closed its own writing end; otherwise read would never report the end of the
  // data, and the loop below would wait for ever.
  std::string said;
  char buffer[512];
  // The pipe is emptied before waitpid. Waiting first could block both processes if the child had
  // more to say than the pipe holds.
  for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<std::size_t>(got));
  ::close(output[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child that could not change user or write its answer ends with 3 or 4. The text given then
  // matches no message a test expects, so it cannot pass for a refusal.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed";
  return said;
}

TEST_F(TargetFixture, AFileTheUserMayNotWriteIsRefused) {
  ASSERT_EQ(::geteuid(), 0u) << "making a file of another owner takes root";
  // The child runs as nobody: the first file is its own but read-only, the second root's.
  const fs::path readOnly = Write("read-only.zmodel.json");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  ASSERT_EQ(::chown(readOnly.c_str(), kNobody, kNobody), 0);
  const fs::path others = Write("others.zmodel.json");
  // The mode is set outright, whatever the umask: others may read the file, but root alone may
  // write it.
  ASSERT_EQ(::chmod(others.c_str(), 0644), 0);

  for (const fs::path& file : {readOnly, others}) {
    const struct stat was = StatusOf(file);
    // The lambda runs in the child, where changes to variables are lost to the parent. It
    // therefore returns the error as its result, or "saved" if the file was replaced after all.
    const std::string said = AsNobody([&] {
      std::string error;
      return qor::WriteFileAtomically(file, kNew, error) ? std::string("saved") : error;
    });
    // The folder is open to everyone, so creating a new file and renaming it over the old one
    // would be permitted; the refusal has to come from the target's own permission.
    EXPECT_EQ(said, file.string() + ": cannot save (you may not write it: Permission denied); nothing was written");
    EXPECT_EQ(ReadFile(file), kOld);
    EXPECT_EQ(StatusOf(file).st_uid, was.st_uid);
    EXPECT_EQ(StatusOf(file).st_ino, was.st_ino);
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"others.zmodel.json", "read-only.zmodel.json"}));
}

// ---- Links, owners and permissions ----

TEST_F(TargetFixture, ALinkIsFollowedAndTheRealFileSavedInItsOwnFolder) {
  fs::create_directory(_folder / "real");
  fs::create_directory(_folder / "links");
  const fs::path real = Write("real/model.zmodel.json");
  // A relative link to a relative link, each read from its own folder.
  fs::create_symlink("../real/model.zmodel.json", _folder / "links/first");
  // The path given to the save is second, which leads to first and from there to
  // ../real/model.zmodel.json. Each step counts from the folder links, where both links lie.
  fs::create_symlink("first", _folder / "links/second");
  const ino_t before = StatusOf(real).st_ino;

  std::string error;
  ASSERT_TRUE(qor::WriteFileAtomically(_folder / "links/second", kNew, error)) << error;
  EXPECT_EQ(ReadFile(real), kNew);
  EXPECT_TRUE(fs::is_symlink(_folder / "links/second")) << "the link stays a link";
  EXPECT_TRUE(fs::is_symlink(_folder / "links/first"));
  EXPECT_NE(StatusOf(real).st_ino, before) << "replaced atomically, not rewritten in place";
  // Both folders are listed, so a temporary file left beside the real file or beside the links
  // would show.
  EXPECT_EQ(Names(_folder / "real"), std::vector<std::string>{"model.zmodel.json"});
  EXPECT_EQ(Names(_folder / "links"), (std::vector<std::string>{"first", "second"}));
}

TEST_F(TargetFixture, ALinkToAFileNotYetThereCreatesIt) {
  // The link points to a name that does not exist yet. The save has to create that file and leave
  // the link alone, rather than put a regular file in the link's place.
  fs::create_symlink("new.zmodel.json", _folder / "link");
  std::string error;
  ASSERT_TRUE(qor::WriteFileAtomically(_folder / "link", kNew, error)) << error;
  EXPECT_EQ(ReadFile(_folder / "new.zmodel.json"), kNew);
  EXPECT_TRUE(fs::is_symlink(_folder / "link"));
}

TEST_F(TargetFixture, LinksThatLoopAreRefused) {
  // a leads to b and b back to a, so following them never reaches a file. The system gives up with
  // the error whose text is expected below.
  fs::create_symlink("b", _folder / "a");
  fs::create_symlink("a", _folder / "b");
  std::string error;
  EXPECT_FALSE(qor::WriteFileAtomically(_folder / "a", kNew, error));
  EXPECT_EQ(error, (_folder / "a").string() + ": cannot save (Too many levels of symbolic links); nothing was written");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(TargetFixture, TheSavedFileKeepsItsOwnerGroupAndPermissions) {
  ASSERT_EQ(::geteuid(), 0u) << "making a file of another owner takes root";
  const fs::path file = Write("model.zmodel.json");
  ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
  // The mode is set after the owner because a change of owner can clear the set-group-ID bit.
  // 02640 is that bit, read and write for the owner and read for the group.
  ASSERT_EQ(::chmod(file.c_str(), 02640), 0);
  std::string error;
  ASSERT_TRUE(qor::WriteFileAtomically(file, kNew, error)) << error;
  const struct stat saved = StatusOf(file);
  EXPECT_EQ(ReadFile(file), kNew);
  EXPECT_EQ(saved.st_uid, kNobody);
  EXPECT_EQ(saved.st_gid, kNobody);
  // The mask drops the file type from the mode but keeps the set-ID and sticky bits along with the
  // permissions.
  EXPECT_EQ(saved.st_mode & 07777, 02640u);
}

class NewFileModeTest : public TargetFixture, public testing::WithParamInterface<mode_t> {};

TEST_P(NewFileModeTest, ANewFileGetsWhatTheUmaskAllows) {
  // The umask belongs to the whole process. It is put back before the assertion on the result,
  // which could leave the test early and pass the changed value on to later tests.
  const mode_t previous = ::umask(GetParam());
  std::string error;
  const bool saved = qor::WriteFileAtomically(_folder / "new.zmodel.json", kNew, error);
  ::umask(previous);
  ASSERT_TRUE(saved) << error;
  // A new file starts from 0666 and loses the umask's bits: 0022 gives 0644, 0077 gives 0600, 0002
  // gives 0664 and 0 leaves 0666.
  EXPECT_EQ(StatusOf(_folder / "new.zmodel.json").st_mode & 07777, 0666 & ~GetParam());
}

INSTANTIATE_TEST_SUITE_P(Umasks, NewFileModeTest, testing::Values(0022, 0077, 0002, 0),
                         [](const testing::TestParamInfo<mode_t>& info) {
                           // Three bits make one octal digit, so the name shows the umask as it is
                           // usually written: 0022 yields the digits 0, 2 and 2, and the test is
                           // called Umask0022.
                           return "Umask0" + std::to_string((info.param >> 6) & 7) +
                                  std::to_string((info.param >> 3) & 7) + std::to_string(info.param & 7);
                         });

// ---- Long names ----

class LongNameTest : public TargetFixture, public testing::WithParamInterface<std::size_t> {};

TEST_P(LongNameTest, SavesAndLeavesNothingBeside) {
  // The ending .zmodel.json takes 12 bytes, so the whole name has exactly the length of the
  // parameter: 255 means 243 times n and the ending.
  const std::string name = std::string(GetParam() - 12, 'n') + ".zmodel.json";
  std::string error;
  ASSERT_TRUE(qor::WriteFileAtomically(_folder / name, kOld, error)) << error;
  // The first save creates the file and the second replaces it, so both ways have to cope with the
  // long name.
  ASSERT_TRUE(qor::WriteFileAtomically(_folder / name, kNew, error)) << error;
  EXPECT_EQ(ReadFile(_folder / name), kNew);
  EXPECT_EQ(Names(), std::vector<std::string>{name});
}

// A short name's temporary file adds a dot, ".saving-" and six characters, 15 bytes in all. A name
// of 240 bytes thus just fits into 255, and 241 is the first that would not. 255 is the usual
// limit for a name on Linux file systems.
INSTANTIATE_TEST_SUITE_P(Lengths, LongNameTest, testing::Values(100, 240, 241, 250, 255),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return "Bytes" + std::to_string(info.param);
                         });

// ---- Temporary files ----

TEST_F(TargetFixture, AUsersFileNamedLikeATemporaryIsKept) {
  // Named as a save names its temporary files, but the user's own: no mark says a save made it.
  const std::string name = qor::TemporaryPrefix("model.zmodel.json", 255) + "ABCDEF";
  // The full name is .model.zmodel.json.saving-ABCDEF, just the form a temporary file of this
  // target would have.
  Write(name, "the user's notes");
  std::string error;
  ASSERT_TRUE(qor::WriteFileAtomically(_folder / "model.zmodel.json", kNew, error)) << error;
  // The second save finds both the target and the lookalike in place, so a clean-up of leftovers
  // at that point would also be noticed.
  ASSERT_TRUE(qor::WriteFileAtomically(_folder / "model.zmodel.json", kOld, error)) << error;
  EXPECT_EQ(ReadFile(_folder / name), "the user's notes");
  EXPECT_EQ(Names(), (std::vector<std::string>{name, "model.zmodel.json"}));
}

TEST(TemporaryPrefixTest, StaysWithinTheLimitApartForEachNameAndWholeInUtf8) {
  const std::string e = "\xC3\xA9"; // two bytes
  std::string accented;
  // Stops at 254 bytes, which is 127 characters of two bytes each.
  while (accented.size() < 254)
    accented += e;
  // The first two names are 255 bytes long and differ in the last byte alone, which shortening
  // cuts off; something else in the prefix has to tell them apart.
  const std::vector<std::string> names{std::string(255, 'a'), std::string(254, 'a') + "b", accented,
                                       "model.zmodel.json"};
  std::vector<std::string> prefixes;
  for (const std::string& name : names) {
    const std::string prefix = qor::TemporaryPrefix(name, 255);
    // The six bytes are the random ending that is put after the prefix, like ABCDEF in the test
    // above.
    EXPECT_LE(prefix.size() + 6, 255u) << name;
    EXPECT_EQ(prefix.front(), '.') << "hidden";
    prefixes.push_back(prefix);
  }
  EXPECT_EQ(prefixes[3], ".model.zmodel.json.saving-") << "a short name is kept whole";
  EXPECT_NE(prefixes[0], prefixes[1]) << "names that share their start get prefixes of their own";
  // Takes what lies between the leading dot and the next one, which is the part kept of the name.
  // As its characters have two bytes each, an odd length would mean that one was cut in half.
  const std::string kept = prefixes[2].substr(1, prefixes[2].find('.', 1) - 1);
  EXPECT_EQ(kept.size() % 2, 0u) << "an accented name is cut between characters";
}

// ---- The public save: whole or streamed ----

TEST_F(TargetFixture, AStreamedSaveIsInPlaceOnlyOnceCommitted) {
  const fs::path file = Write("export.csv", kOld);
  std::string error;
  qor::AtomicFileWriter writer;
  ASSERT_TRUE(writer.Open(file, error)) << error;
  for (int line = 0; line < 1000; ++line)
    ASSERT_TRUE(writer.Write("line " + std::to_string(line) + "\n", error)) << error;
  // The target is read while the writer is still open, after a thousand writes: they must have
  // gone to another file.
  EXPECT_EQ(ReadFile(file), kOld) << "the old file stays until the commit";
  ASSERT_TRUE(writer.Commit(error)) << error;
  EXPECT_FALSE(writer.IsOpen());
  const std::string saved = ReadFile(file);
  EXPECT_EQ(saved.substr(0, 7), "line 0\n");
  EXPECT_EQ(saved.size(), 10u * 7 + 90u * 8 + 900u * 9);
  EXPECT_EQ(Names(), std::vector<std::string>{"export.csv"});
}

TEST_F(TargetFixture, AStreamedSaveDiscardedOrDroppedLeavesTheOldFile) {
  const fs::path file = Write("export.csv", kOld);
  std::string error;
  {
    // This writer leaves its block with data written but no commit, so its destructor has to clean
    // up. The second writer then opens the same target.
    qor::AtomicFileWriter dropped;
    ASSERT_TRUE(dropped.Open(file, error)) << error;
    ASSERT_TRUE(dropped.Write(kNew, error)) << error;
  }
  qor::AtomicFileWriter discarded;
  ASSERT_TRUE(discarded.Open(file, error)) << error;
  ASSERT_TRUE(discarded.Write(kNew, error)) << error;
  discarded.Discard();
  // Once discarded, the writer has nothing to put in place, and a commit reports failure instead
  // of touching the target.
  EXPECT_FALSE(discarded.Commit(error));
  EXPECT_EQ(ReadFile(file), kOld);
  EXPECT_EQ(Names(), std::vector<std::string>{"export.csv"});
}

TEST_F(TargetFixture, AStreamedSaveRefusesWhatAWholeSaveRefuses) {
  MakeFifo(_folder);
  std::string error;
  qor::AtomicFileWriter writer;
  // The target is checked on opening, so a caller learns of the refusal before it produces any
  // data.
  EXPECT_FALSE(writer.Open(_folder / "pipe", error));
  EXPECT_EQ(error,
            (_folder / "pipe").string() + ": cannot save (it is a FIFO, not a regular file); nothing was written");
  EXPECT_FALSE(writer.IsOpen());
  // A writer that failed to open stays closed, and writing to it returns false.
  EXPECT_FALSE(writer.Write(kNew, error));
}

TEST_F(TargetFixture, AnSqliteDatabaseIsReplacedOnlyWhenAskedAndItsLogWithIt) {
  // The length 16 is passed because the header ends in a NUL byte, at which a plain literal would
  // stop. With 4080 more bytes the file has 4096.
  const fs::path database = Write("team.db", std::string("SQLite format 3\0", 16) + std::string(4080, '\0'));
  // The contents are not those of a real log, so the refusal rests on the name and on the database
  // beside it.
  const fs::path log = Write("team.db-wal", "log");
  for (const fs::path& target : {database, log}) {
    std::string error;
    // Without options, a save leaves a database and its log alone; the flag set further down is
    // what allows the replacement.
    EXPECT_FALSE(qor::SaveFileAtomically(target, kNew, error));
    EXPECT_NE(error.find(target == database ? "(it is an SQLite database, which a save replaces only when forced)"
                                            : "(it is the write-ahead log of the SQLite database team.db, which a "
                                              "save replaces only when forced)"),
              std::string::npos)
        << error;
  }
  EXPECT_EQ(ReadFile(log), "log");
  qor::SaveOptions forced;
  forced.replaceDatabase = true;
  std::string error;
  // The log is saved first, while team.db still has its database header; after the next save that
  // header is gone, and the option would no longer be put to the test.
  ASSERT_TRUE(qor::SaveFileAtomically(log, kNew, error, forced)) << error;
  ASSERT_TRUE(qor::SaveFileAtomically(database, kNew, error, forced)) << error;
  EXPECT_EQ(ReadFile(database), kNew);
}

} // namespace
