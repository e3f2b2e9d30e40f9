// The programs at their edges: a full disk behind standard output is an error with a message for
// each of them, and the studio answers --help and --version without a display.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zundrel_test::Contains;
using zundrel_test::ProgramRun;
using zundrel_test::RunSetting;

const std::filesystem::path kData = ZUNDREL_RUNNER_DATA_DIR;

/// No display of any kind: what a CI machine or an ssh session without forwarding has.
const char* const kWithoutDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";

struct WriteCase {
  const char* name;
  const char* program; // "zundrel" or "studio"
  std::vector<std::string> arguments;
  friend void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }
};

std::string ProgramPath(const std::string& program) {
#ifdef ZUNDREL_STUDIO_PROGRAM
  if (program == "studio") return ZUNDREL_STUDIO_PROGRAM;
#endif
  return ZUNDREL_PROGRAM;
}

/// A full-disk device node of the test's own (the kernel's "full", 1:7), in a folder of its own: it
/// takes no byte, so a redirection to it writes nothing anywhere. Making it needs root, as CI has.
class FullDisk : public testing::TestWithParam<WriteCase> {
protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "full-disk-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    _folder = pattern;
    ASSERT_EQ(::mknod((_folder / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0)
        << "making a full-disk node needs root";
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
  }
  std::filesystem::path FullNode() const { return _folder / "full"; }

private:
  std::filesystem::path _folder;
};

TEST_P(FullDisk, IsAWriteErrorWithAMessageAndAFailingStatus) {
  const WriteCase& given = GetParam();
  RunSetting setting;
  setting.outputTo = FullNode().string();
  setting.prefix = kWithoutDisplay;
  const ProgramRun run = zundrel_test::RunProgram(ProgramPath(given.program), given.arguments, setting);
  const std::string name = std::string(given.program) == "studio" ? "zundrel-studio" : "zundrel";
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.status, -1) << "ended by a signal";
  EXPECT_TRUE(Contains(run.errors, name + ": write error")) << run.errors;
}

const std::string kPlate = (kData / "plate.zmodel.json").string();

INSTANTIATE_TEST_SUITE_P(Programs, FullDisk,
                         testing::Values(WriteCase{"Show", "zundrel", {"show", kPlate}},
                                         WriteCase{"ShowAParameter", "zundrel", {"show", kPlate, "Plate/Length"}},
                                         WriteCase{"Check", "zundrel", {"check", kPlate}},
                                         WriteCase{"Replay", "zundrel", {"replay", (kData / "holding.zjl").string()}},
                                         WriteCase{"Help", "zundrel", {"--help"}},
                                         WriteCase{"HelpOfACommand", "zundrel", {"help", "show"}},
                                         WriteCase{"Version", "zundrel", {"--version"}}
#ifdef ZUNDREL_STUDIO_PROGRAM
                                         ,
                                         WriteCase{"StudioHelp", "studio", {"--help"}},
                                         WriteCase{"StudioVersion", "studio", {"--version"}}
#endif
                                         ),
                         [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

#ifdef ZUNDREL_STUDIO_PROGRAM
ProgramRun StudioWithoutDisplay(const std::vector<std::string>& arguments) {
  RunSetting setting;
  setting.prefix = kWithoutDisplay;
  return zundrel_test::RunProgram(ZUNDREL_STUDIO_PROGRAM, arguments, setting);
}

TEST(StudioWithoutDisplay, AnswersVersionAndHelp) {
  const ProgramRun version = StudioWithoutDisplay({"--version"});
  EXPECT_EQ(version.status, 0) << version.errors;
  EXPECT_EQ(version.out, "Zundrel Studio " ZUNDREL_TEST_VERSION "\n");
  for (const char* asking : {"--help", "-h"}) {
    const ProgramRun help = StudioWithoutDisplay({asking});
    EXPECT_EQ(help.status, 0) << help.errors;
    EXPECT_TRUE(Contains(help.out, "--module-path <DIR[:DIR...]>")) << help.out;
  }
}

TEST(StudioWithoutDisplay, TheManualPageListsWhatHelpListsInTheSameWords) {
  const std::string help = StudioWithoutDisplay({"--help"}).out;
  std::string manual = zundrel_test::ReadFile(ZUNDREL_STUDIO_MANUAL);
  for (std::size_t at = manual.find("\\-"); at != std::string::npos; at = manual.find("\\-", at))
    manual.replace(at, 2, "-");
  // Qt wraps the help's lines: its words are compared, each option's in a row.
  const auto words = [](const std::string& text) {
    std::string joined;
    std::istringstream in(text);
    for (std::string word; in >> word;)
      joined += word + " ";
    return joined;
  };
  const std::string manualWords = words(manual);
  for (const char* option : {"--resources", "--module-path", "--locale", "--author"}) {
    const std::size_t at = help.find(std::string("  ") + option + " ");
    ASSERT_NE(at, std::string::npos) << option;
    const std::size_t end = std::min(help.find("\n  -", at + 3), help.find("\n\n", at));
    std::string entry = words(help.substr(at, end - at));
    entry = entry.substr(entry.find("> ") + 2); // the description, after the value's name
    EXPECT_TRUE(Contains(manualWords, entry)) << option << ": " << entry;
  }
  const std::size_t argument = help.find("\n  file ");
  ASSERT_NE(argument, std::string::npos) << help;
  std::string entry = words(help.substr(argument));
  EXPECT_TRUE(Contains(manualWords, entry.substr(entry.find(' ') + 1))) << entry;
}
#endif

} // namespace
