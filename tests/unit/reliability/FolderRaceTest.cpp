// A journal's folder swapped for a link to another folder while the journal runs: its saves and
// commits must never land outside, whenever the swap comes. The swap is the one a hostile folder
// makes, renameat2(RENAME_EXCHANGE) of a real folder and a link, over and over during each replay.
#include "Platform/AtomicSave.h"
#include "Platform/ConfinedFolder.h"
#include "Platform/Repository.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kModel = R"({"format": "zundrel-model", "version": 1, "root": {"id": "Bracket", "parameters": [)"
                           R"({"id": "Length", "type": "LengthParameter", "value": 0.1}]}})";

/// Replays per race, and lines that write in each: enough that today's path checks lose the race
/// in most rounds, and the race test still takes seconds.
constexpr int kRuns = 40;
constexpr int kWritesPerRun = 25;
/// How long the link and the real folder each hold the name in turn.
constexpr int kLinkedMicroseconds = 50;
constexpr int kRealMicroseconds = 1000;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int RunProgram(const std::vector<std::string>& arguments, const fs::path& outputs) {
  std::string command = std::string("'") + ZUNDREL_PROGRAM + "'";
  for (const std::string& argument : arguments)
    command += " '" + argument + "'";
  command += " >'" + (outputs / "out").string() + "' 2>'" + (outputs / "errors").string() + "'";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

/// journals/ (the journal's folder) holding sub/, a real folder, and swap, a link to ../outside;
/// a thread exchanges the two names as fast as it can while a test runs replays.
class FolderSwap : public testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zundrel-race-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    _root = pattern;
    fs::create_directories(Journals() / "sub");
    fs::create_directory(Outside());
    fs::create_directory(_root / "outputs");
    fs::create_directory_symlink("../outside", Journals() / "swap");
    std::ofstream(Journals() / "m.zmodel.json") << kModel;
  }
  void TearDown() override {
    StopSwapping();
    fs::remove_all(_root);
  }

  fs::path Journals() const { return _root / "journals"; }
  fs::path Outside() const { return _root / "outside"; }

  void StartSwapping() {
    _swapping = true;
    _swapper = std::thread([this] {
      const std::string sub = (Journals() / "sub").string();
      const std::string swap = (Journals() / "swap").string();
      // Mostly the real folder, so that the checks pass, and now and then the link for a moment,
      // which a write made from a checked path falls into.
      while (_swapping.load(std::memory_order_relaxed)) {
        ::syscall(SYS_renameat2, AT_FDCWD, sub.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE);
        std::this_thread::sleep_for(std::chrono::microseconds(kLinkedMicroseconds));
        ::syscall(SYS_renameat2, AT_FDCWD, sub.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE);
        std::this_thread::sleep_for(std::chrono::microseconds(kRealMicroseconds));
      }
    });
  }
  void StopSwapping() {
    _swapping = false;
    if (_swapper.joinable()) _swapper.join();
    // The real folder back under its own name.
    if (fs::is_symlink(Journals() / "sub"))
      ::syscall(SYS_renameat2, AT_FDCWD, (Journals() / "sub").c_str(), AT_FDCWD, (Journals() / "swap").c_str(),
                RENAME_EXCHANGE);
  }

  /// Replays `journal` kRuns times while the folders are swapped; answers how many runs left
  /// something in the folder outside other than `expected`.
  int RacedRuns(const std::string& journal, const std::vector<std::string>& expected) {
    std::ofstream(Journals() / "race.zjl") << journal;
    int escaped = 0;
    StartSwapping();
    for (int run = 0; run < kRuns; ++run) {
      RunProgram({"replay", "--quiet", (Journals() / "race.zjl").string()}, _root / "outputs");
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(Outside()))
        names.push_back(entry.path().filename());
      std::sort(names.begin(), names.end());
      if (names != expected) {
        ++escaped;
        for (const std::string& name : names)
          if (std::find(expected.begin(), expected.end(), name) == expected.end()) fs::remove(Outside() / name);
      }
    }
    StopSwapping();
    return escaped;
  }

  fs::path _root;
  std::thread _swapper;
  std::atomic<bool> _swapping{false};
};

TEST_F(FolderSwap, SavesNeverLandOutsideTheJournalsFolder) {
  std::string journal = "model m.zmodel.json\n";
  for (int save = 0; save < kWritesPerRun; ++save)
    journal += "save sub/out.zmodel.json\n";
  EXPECT_EQ(RacedRuns(journal, {}), 0) << "of " << kRuns << " runs wrote into the folder outside";
}

TEST_F(FolderSwap, CommitsNeverLandOutsideTheJournalsFolder) {
  // The same product inside and outside: a session opened on the wrong one would commit there.
  std::ofstream(_root / "outputs" / "m.zmodel.json") << kModel;
  for (const fs::path& folder : {Journals() / "sub", Outside()})
    ASSERT_EQ(
        RunProgram({"import", (_root / "outputs" / "m.zmodel.json").string(), "sqlite:" + (folder / "x.db").string()},
                   _root / "outputs"),
        0)
        << ReadFile(_root / "outputs" / "errors");
  std::string journal = "locale keys\n";
  for (int commit = 0; commit < kWritesPerRun; ++commit)
    journal += "model sqlite:sub/x.db#Bracket\nselect Bracket/Length\nedit\ntype PlmParamValueEditor \"" +
               std::to_string(100 + commit) + "\"\nok\n";
  const std::string before = ReadFile(Outside() / "x.db");
  EXPECT_EQ(RacedRuns(journal, {"x.db"}), 0) << "of " << kRuns << " runs left files beside the repository outside";
  EXPECT_TRUE(ReadFile(Outside() / "x.db") == before) << "the repository outside was written";
  std::string error;
  std::optional<qor::RepositoryAddress> address =
      qor::ParseRepositoryUrl("sqlite:" + (Outside() / "x.db").string(), ".", error);
  ASSERT_TRUE(address) << error;
  std::shared_ptr<qor::Repository> outside =
      qor::Repository::Open(*address, qor::Repository::OpenMode::Existing, error);
  ASSERT_NE(outside, nullptr) << error;
  EXPECT_EQ(outside->Head("Bracket", error), 1) << "revisions were committed outside";
}

/// The same race in one process, through the platform's save beneath the folder, with each way of
/// resolving: the kernel's openat2 and the walk of one component at a time.
class ResolvedSwap : public FolderSwap, public testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    FolderSwap::SetUp();
    fs::create_directory(Journals() / "sub" / "deeper");
    qor::ConfinedFolder::UseComponentWalkOnly(GetParam());
  }
  void TearDown() override {
    qor::ConfinedFolder::UseComponentWalkOnly(false);
    FolderSwap::TearDown();
  }
};

TEST_P(ResolvedSwap, ASaveBeneathTheFolderLandsInsideOrIsRefused) {
  std::string error;
  std::unique_ptr<qor::ConfinedFolder> folder = qor::ConfinedFolder::Open(Journals(), error);
  ASSERT_NE(folder, nullptr) << error;
  qor::SaveOptions options;
  options.beneath = folder.get();
  int saved = 0;
  int refused = 0;
  StartSwapping();
  for (int save = 0; save < 400; ++save) {
    error.clear();
    if (qor::SaveFileAtomically("sub/deeper/../out.zmodel.json", "saved", error, options)) {
      ++saved;
    } else {
      ++refused;
      EXPECT_NE(error.find("it leads outside " + folder->Path().string()), std::string::npos) << error;
    }
  }
  StopSwapping();
  EXPECT_TRUE(fs::is_empty(Outside())) << "a save landed outside";
  EXPECT_GT(saved, 0) << "the real folder was never there to save into";
  EXPECT_EQ(ReadFile(Journals() / "sub" / "out.zmodel.json"), "saved");
  EXPECT_EQ(saved + refused, 400);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, ResolvedSwap, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "ComponentWalk" : "Openat2");
});

} // namespace
