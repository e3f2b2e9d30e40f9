// Saves interrupted at every step: a failing system call (a refused file, a write error, a full
// device, a failed sync, close or rename) and a process killed there. Each leaves the previous
// model file readable and whole, and a failure names the file, the step and the reason.
#include "Files/AtomicFile.h"

#include "Platform/ProductModel.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

/// The steps of a save, in the order it takes them.
enum class Step { MakeTemporary, SetOwner, SetMode, Write, Sync, Close, Rename };

const char* StepName(Step step) {
  switch (step) {
  case Step::MakeTemporary:
    return "MakeTemporary";
  case Step::SetOwner:
    return "SetOwner";
  case Step::SetMode:
    return "SetMode";
  case Step::Write:
    return "Write";
  case Step::Sync:
    return "Sync";
  case Step::Close:
    return "Close";
  case Step::Rename:
    return "Rename";
  }
  return "?";
}

/// The system's operations, with a hook called before each step; a hook that answers an errno
/// code makes that step fail with it (0 lets the step run).
class InterruptedOperations final : public qor::FileOperations {
public:
  using Hook = std::function<int(Step step, std::size_t bytesWritten)>;
  explicit InterruptedOperations(Hook hook) : _hook(std::move(hook)) {}

  int MakeTemporary(int folder, const char* name, mode_t mode) override {
    if (Refused(Step::MakeTemporary)) return -1;
    return System().MakeTemporary(folder, name, mode);
  }
  int SetOwner(int descriptor, uid_t owner, gid_t group) override {
    if (Refused(Step::SetOwner)) return -1;
    return System().SetOwner(descriptor, owner, group);
  }
  int SetMode(int descriptor, mode_t mode) override {
    if (Refused(Step::SetMode)) return -1;
    return System().SetMode(descriptor, mode);
  }
  ssize_t Write(int descriptor, const char* data, std::size_t size) override {
    if (Refused(Step::Write)) return -1;
    // Half of what is asked at a time, so that a failure can come with part of the file written.
    const std::size_t part = size > 1 ? size / 2 : size;
    const ssize_t written = System().Write(descriptor, data, part);
    if (written > 0) _written += static_cast<std::size_t>(written);
    return written;
  }
  int Sync(int descriptor) override {
    if (Refused(Step::Sync)) return -1;
    return System().Sync(descriptor);
  }
  int Close(int descriptor) override {
    // A close that fails has still released the descriptor, as the system's does.
    const int code = _hook(Step::Close, _written);
    const int closed = System().Close(descriptor);
    if (code == 0) return closed;
    errno = code;
    return -1;
  }
  int Rename(int folder, const char* from, const char* to) override {
    if (Refused(Step::Rename)) return -1;
    return System().Rename(folder, from, to);
  }
  int Remove(int folder, const char* name) override { return System().Remove(folder, name); }

private:
  static qor::FileOperations& System() { return qor::SystemFileOperations(); }
  bool Refused(Step step) {
    const int code = _hook(step, _written);
    if (code == 0) return false;
    errno = code;
    return true;
  }

  Hook _hook;
  std::size_t _written = 0;
};

std::string Model(const std::string& value) {
  return R"({"format": "zundrel-model", "version": 1, "root": {"id": "Bracket", "parameters": [)"
         R"({"id": "Material", "type": "StringParameter", "value": ")" +
         value + R"("}]}})";
}

/// A folder holding the previous model file; the new model is large enough to take many writes.
class SaveFixture : public testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zundrel-save-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    _folder = pattern;
    _file = _folder / "bracket.zmodel.json";
    std::string error;
    std::unique_ptr<qor::Product> old = qor::Product::LoadFromText(Model("old"), "old", error);
    ASSERT_TRUE(old) << error;
    _oldText = old->ToText();
    std::ofstream(_file) << _oldText;
    std::unique_ptr<qor::Product> next = qor::Product::LoadFromText(Model(std::string(100000, 'n')), "new", error);
    ASSERT_TRUE(next) << error;
    _newText = next->ToText();
  }
  void TearDown() override { std::filesystem::remove_all(_folder); }

  /// The model file reads as a whole model, and it is the one expected.
  void ExpectModelFile(const std::string& expected) {
    std::string error;
    std::unique_ptr<qor::Product> loaded = qor::Product::Load(_file, error);
    ASSERT_TRUE(loaded) << "the model file is not readable: " << error;
    EXPECT_EQ(loaded->ToText(), expected);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(_folder))
      names.push_back(entry.path().filename());
    return names;
  }

  std::filesystem::path _folder;
  std::filesystem::path _file;
  std::string _oldText;
  std::string _newText;
};

struct FailureCase {
  const char* name;
  Step step;
  int code;
  /// The write fails only once this many bytes are written (a device that fills up midway).
  std::size_t afterBytes;
  const char* reported; // the step and reason in the message
  friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

class FailingSaveTest : public SaveFixture, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailingSaveTest, KeepsTheOldFileWholeAndSaysWhy) {
  const FailureCase& c = GetParam();
  InterruptedOperations operations(
      [&c](Step step, std::size_t written) { return step == c.step && written >= c.afterBytes ? c.code : 0; });
  std::string error;
  EXPECT_FALSE(qor::WriteFileAtomically(_file, _newText, error, operations));
  EXPECT_EQ(error, _file.string() + ": cannot save (" + c.reported + "); the old file is unchanged");
  ExpectModelFile(_oldText);
  EXPECT_EQ(Names(), std::vector<std::string>{"bracket.zmodel.json"}) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailingSaveTest,
    testing::Values(FailureCase{"FolderRefusesNewFiles", Step::MakeTemporary, EACCES, 0,
                                "creating a temporary file: Permission denied"},
                    FailureCase{"PermissionsCannotBeKept", Step::SetMode, EPERM, 0,
                                "keeping the permissions: Operation not permitted"},
                    FailureCase{"FirstWriteFails", Step::Write, EIO, 0, "writing: Input/output error"},
                    FailureCase{"DeviceFullMidway", Step::Write, ENOSPC, 50000, "writing: No space left on device"},
                    FailureCase{"SyncFails", Step::Sync, EIO, 0, "syncing: Input/output error"},
                    FailureCase{"CloseFails", Step::Close, EIO, 0, "closing: Input/output error"},
                    FailureCase{"RenameFails", Step::Rename, EXDEV, 0,
                                "renaming over the old file: Invalid cross-device link"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(SaveFixture, AWriteThatTakesNothingEndsAsAFullDevice) {
  // Write answers 0 bytes for ever; the save must neither loop nor leave its temporary file.
  class StalledWrites final : public qor::FileOperations {
  public:
    int MakeTemporary(int folder, const char* name, mode_t mode) override {
      return qor::SystemFileOperations().MakeTemporary(folder, name, mode);
    }
    int SetOwner(int descriptor, uid_t owner, gid_t group) override {
      return qor::SystemFileOperations().SetOwner(descriptor, owner, group);
    }
    int SetMode(int descriptor, mode_t mode) override { return qor::SystemFileOperations().SetMode(descriptor, mode); }
    ssize_t Write(int, const char*, std::size_t) override { return 0; }
    int Sync(int descriptor) override { return qor::SystemFileOperations().Sync(descriptor); }
    int Close(int descriptor) override { return qor::SystemFileOperations().Close(descriptor); }
    int Rename(int folder, const char* from, const char* to) override {
      return qor::SystemFileOperations().Rename(folder, from, to);
    }
    int Remove(int folder, const char* name) override { return qor::SystemFileOperations().Remove(folder, name); }
  } stalled;
  std::string error;
  EXPECT_FALSE(qor::WriteFileAtomically(_file, _newText, error, stalled));
  EXPECT_NE(error.find("writing: No space left on device"), std::string::npos) << error;
  ExpectModelFile(_oldText);
  EXPECT_EQ(Names(), std::vector<std::string>{"bracket.zmodel.json"});
}

TEST_F(SaveFixture, AnOwnerThatCannotBeKeptStopsTheSave) {
  ASSERT_EQ(::geteuid(), 0u) << "making a file of another owner takes root";
  ASSERT_EQ(::chown(_file.c_str(), 65534, 65534), 0);
  InterruptedOperations operations([](Step step, std::size_t) { return step == Step::SetOwner ? EPERM : 0; });
  std::string error;
  EXPECT_FALSE(qor::WriteFileAtomically(_file, _newText, error, operations));
  EXPECT_EQ(error,
            _file.string() +
                ": cannot save (keeping the owner and group: Operation not permitted); the old file is unchanged");
  ExpectModelFile(_oldText);
  EXPECT_EQ(Names(), std::vector<std::string>{"bracket.zmodel.json"});
}

/// A save in a child process, stopped when it reaches a step (in the middle of the file for a
/// write) until it is killed: nothing of the save's own clean-up runs.
class StoppedSave {
public:
  StoppedSave(const std::filesystem::path& file, const std::string& text, Step stop) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    _child = ::fork();
    if (_child < 0) return;
    if (_child == 0) {
      ::close(ready[0]);
      InterruptedOperations operations([&](Step step, std::size_t written) {
        if (step == stop && (step != Step::Write || written > 0)) {
          const char signal = 1;
          if (::write(ready[1], &signal, 1) != 1) ::_exit(3);
          for (;;)
            ::pause();
        }
        return 0;
      });
      std::string error;
      qor::WriteFileAtomically(file, text, error, operations);
      ::_exit(4); // the save ended without reaching the step
    }
    ::close(ready[1]);
    char signal = 0;
    _reached = ::read(ready[0], &signal, 1) == 1;
    ::close(ready[0]);
  }
  ~StoppedSave() { Kill(); }
  StoppedSave(const StoppedSave&) = delete;
  StoppedSave& operator=(const StoppedSave&) = delete;

  bool Reached() const { return _reached; }
  /// True when the child was stopped at its step and is now killed there.
  bool Kill() {
    if (_child <= 0) return false;
    ::kill(_child, SIGKILL);
    int status = 0;
    ::waitpid(_child, &status, 0);
    _child = 0;
    return _reached && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

private:
  pid_t _child = 0;
  bool _reached = false;
};

class KilledSaveTest : public SaveFixture, public testing::WithParamInterface<Step> {};

TEST_P(KilledSaveTest, LeavesTheOldFileWholeAndTheNextSaveCleansUp) {
  StoppedSave killed(_file, _newText, GetParam());
  ASSERT_TRUE(killed.Kill());
  ExpectModelFile(_oldText);
  // The killed process left its hidden temporary file (but at the first step); the next save
  // replaces the model and removes it.
  std::string error;
  ASSERT_TRUE(qor::WriteFileAtomically(_file, _newText, error)) << error;
  ExpectModelFile(_newText);
  EXPECT_EQ(Names(), std::vector<std::string>{"bracket.zmodel.json"});
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledSaveTest,
                         testing::Values(Step::SetMode, Step::Write, Step::Sync, Step::Close, Step::Rename),
                         [](const testing::TestParamInfo<Step>& info) { return std::string(StepName(info.param)); });

TEST_F(SaveFixture, ASaveStillRunningKeepsItsTemporaryFile) {
  StoppedSave running(_file, _newText, Step::Write);
  ASSERT_TRUE(running.Reached());
  ASSERT_EQ(Names().size(), 2u) << "the running save's temporary file is there";
  std::string error;
  ASSERT_TRUE(qor::WriteFileAtomically(_file, _oldText + " ", error)) << error;
  EXPECT_EQ(Names().size(), 2u) << "another save left it alone";
  ASSERT_TRUE(running.Kill());
  ASSERT_TRUE(qor::WriteFileAtomically(_file, _newText, error)) << error;
  EXPECT_EQ(Names(), std::vector<std::string>{"bracket.zmodel.json"});
}

} // namespace
