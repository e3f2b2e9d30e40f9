// Paths resolved beneath a folder's descriptor: links followed while they stay inside (relative ones
// from where they really are, absolute ones read from the folder's path), anything that leads out
// refused, the same by the kernel's openat2 and by the walk of one component at a time.
#include "Platform/ConfinedFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using Failure = qor::ConfinedFolder::Failure;

struct ResolveCase {
  const char* name;
  /// Makes links and folders in `inside` (the confined folder) beside `outside`; gives the path.
  std::function<std::string(const fs::path& inside, const fs::path& outside)> make;
  Failure failure;
  /// Where the place is, relative to the confined folder, when it is found.
  const char* found;
  friend void PrintTo(const ResolveCase& c, std::ostream* out) { *out << c.name; }
};

class ConfinedResolution : public testing::TestWithParam<std::tuple<ResolveCase, bool>> {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zundrel-confined-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    _root = pattern;
    fs::create_directories(Inside() / "real");
    fs::create_directories(Inside() / "deep" / "links");
    fs::create_directory(_root / "outside");
    std::ofstream(Inside() / "real" / "model.json") << "inside";
    qor::ConfinedFolder::UseComponentWalkOnly(std::get<1>(GetParam()));
  }
  void TearDown() override {
    qor::ConfinedFolder::UseComponentWalkOnly(false);
    fs::remove_all(_root);
  }
  fs::path Inside() const { return _root / "inside"; }
  fs::path _root;
};

TEST_P(ConfinedResolution, FindsThePlaceOrSaysWhyNot) {
  const ResolveCase& c = std::get<0>(GetParam());
  const std::string path = c.make(Inside(), _root / "outside");
  std::string error;
  std::unique_ptr<qor::ConfinedFolder> folder = qor::ConfinedFolder::Open(Inside(), error);
  ASSERT_NE(folder, nullptr) << error;
  Failure failure = Failure::None;
  std::optional<qor::ConfinedPlace> place = folder->Resolve(path, failure, error);
  EXPECT_EQ(failure, c.failure) << error;
  ASSERT_EQ(place.has_value(), c.failure == Failure::None) << error;
  if (!place) return;
  // The place's folder is the one expected: the same file as the expected folder.
  struct stat found {};
  struct stat expected {};
  ASSERT_EQ(::fstat(place->folder.Get(), &found), 0);
  const fs::path where = Inside() / c.found;
  ASSERT_EQ(::stat(where.parent_path().c_str(), &expected), 0) << where;
  EXPECT_EQ(found.st_ino, expected.st_ino) << where;
  EXPECT_EQ(place->name, where.filename().string());
}

const ResolveCase kCases[] = {
    {"PlainFile", [](const fs::path&, const fs::path&) { return "real/model.json"; }, Failure::None, "real/model.json"},
    {"NotThereYet", [](const fs::path&, const fs::path&) { return "real/new.json"; }, Failure::None, "real/new.json"},
    {"RelativeLinkInside",
     [](const fs::path& inside, const fs::path&) {
       fs::create_symlink("real/model.json", inside / "link");
       return "link";
     },
     Failure::None, "real/model.json"},
    {"AbsoluteLinkInside",
     [](const fs::path& inside, const fs::path&) {
       fs::create_symlink(inside / "real" / "model.json", inside / "link");
       return "link";
     },
     Failure::None, "real/model.json"},
    {"DotDotTakenWhereTheLinkReallyIs",
     [](const fs::path& inside, const fs::path&) {
       // shortcut -> deep/links, whose first -> ../../real/model.json from deep/links itself.
       fs::create_directory_symlink("deep/links", inside / "shortcut");
       fs::create_symlink("../../real/model.json", inside / "deep" / "links" / "first");
       return "shortcut/first";
     },
     Failure::None, "real/model.json"},
    {"AbsolutePathInside", [](const fs::path& inside, const fs::path&) { return (inside / "real" / "x").string(); },
     Failure::None, "real/x"},
    {"LinkLeadingOut",
     [](const fs::path& inside, const fs::path&) {
       fs::create_symlink("../outside/x", inside / "link");
       return "link";
     },
     Failure::LeadsOutside, ""},
    {"AbsoluteLinkOut",
     [](const fs::path& inside, const fs::path& outside) {
       fs::create_symlink(outside / "x", inside / "link");
       return "link";
     },
     Failure::LeadsOutside, ""},
    {"FolderLinkOut",
     [](const fs::path& inside, const fs::path&) {
       fs::create_directory_symlink("../outside", inside / "out");
       return "out/x";
     },
     Failure::LeadsOutside, ""},
    {"DotDotOut", [](const fs::path&, const fs::path&) { return "real/../../outside/x"; }, Failure::LeadsOutside, ""},
    {"AbsolutePathOutside", [](const fs::path&, const fs::path& outside) { return (outside / "x").string(); },
     Failure::LeadsOutside, ""},
    {"LinksThatLoop",
     [](const fs::path& inside, const fs::path&) {
       fs::create_symlink("b", inside / "a");
       fs::create_symlink("a", inside / "b");
       return "a";
     },
     Failure::TooManyLinks, ""},
    {"MissingFolder", [](const fs::path&, const fs::path&) { return "missing/x"; }, Failure::Unreachable, ""},
};

INSTANTIATE_TEST_SUITE_P(Paths, ConfinedResolution, testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<ResolveCase, bool>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "ByWalk" : "ByOpenat2");
                         });

TEST(ConfinedFolder, AFolderSwappedAfterTheCheckIsStillTheOneWrittenTo) {
  std::string pattern = (fs::temp_directory_path() / "zundrel-pinned-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  fs::create_directories(root / "inside" / "sub");
  fs::create_directory(root / "outside");
  std::string error;
  std::unique_ptr<qor::ConfinedFolder> folder = qor::ConfinedFolder::Open(root / "inside", error);
  ASSERT_NE(folder, nullptr) << error;
  Failure failure = Failure::None;
  std::optional<qor::ConfinedPlace> place = folder->Resolve("sub/file", failure, error);
  ASSERT_TRUE(place) << error;
  // The real folder moves away and a link to the outside takes its name.
  fs::rename(root / "inside" / "sub", root / "inside" / "moved");
  fs::create_directory_symlink("../outside", root / "inside" / "sub");
  const int made = ::openat(place->folder.Get(), place->name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ASSERT_GE(made, 0);
  ::close(made);
  EXPECT_TRUE(fs::exists(root / "inside" / "moved" / "file"));
  EXPECT_TRUE(fs::is_empty(root / "outside"));
  // Resolved again now, the same path is refused.
  EXPECT_FALSE(folder->Resolve("sub/file", failure, error));
  EXPECT_EQ(failure, Failure::LeadsOutside);
  fs::remove_all(root);
}

} // namespace
