// Locale resolution from an explicit choice or the locale variables, and the folders beside the running program.
#include "Platform/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// Sets the three locale variables case by case and checks the language that ResolveLocale picks,
// then compares the default folders with paths worked out from the running program. The array's
// order is shared: a case lists its values in it, and the fixture saves and restores by the same
// index. Since the environment belongs to the whole process, SetUp copies it before a test changes
// it and TearDown writes it back.
constexpr const char* kLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

struct LocaleCase {
  const char* name;
  const char* explicitChoice;
  // LC_ALL, LC_MESSAGES and LANG; null: unset.
  const char* variables[3];
  const char* locale;
};

void PrintTo(const LocaleCase& given, std::ostream* out) {
  *out << given.name;
}

// Null removes the variable, which differs from setting it to an empty text; the cases use both.
// The 1 lets setenv replace a value already there.
void SetVariable(const char* name, const char* value) {
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

/// Each test sets the three variables its own way; the environment is put back after it.
class LocaleResolution : public ::testing::TestWithParam<LocaleCase> {
protected:
  void SetUp() override {
    for (const char* name : kLocaleVariables) {
      const char* value = std::getenv(name);
      // The text is copied because a later setenv may invalidate the pointer getenv gave. An empty
      // optional remembers that the variable was unset, so TearDown unsets it again.
      saved.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < saved.size(); ++i)
      SetVariable(kLocaleVariables[i], saved[i] ? saved[i]->c_str() : nullptr);
  }
  std::vector<std::optional<std::string>> saved;
};

TEST_P(LocaleResolution, PrefersTheExplicitChoiceThenLcAllThenLcMessagesThenLang) {
  const LocaleCase& given = GetParam();
  for (std::size_t i = 0; i < std::size(kLocaleVariables); ++i)
    SetVariable(kLocaleVariables[i], given.variables[i]);
  EXPECT_EQ(qor::ResolveLocale(given.explicitChoice), given.locale);
}

// The first variable that is set and not empty decides alone: in LcAllInEnglishOverFrench
// "C.UTF-8" gives "en" although both others are French. Only the language part counts, so
// "fr_CA.UTF-8" gives "fr", and German falls back to "en".
INSTANTIATE_TEST_SUITE_P(
    Choices, LocaleResolution,
    ::testing::Values(LocaleCase{"ExplicitWins", "keys", {"fr_FR.UTF-8", "fr_FR.UTF-8", "fr_FR.UTF-8"}, "keys"},
                      LocaleCase{"FrenchLang", "", {nullptr, nullptr, "fr_FR.UTF-8"}, "fr"},
                      LocaleCase{"EnglishLang", "", {nullptr, nullptr, "en_GB"}, "en"},
                      LocaleCase{"LanguageOnly", "", {nullptr, nullptr, "fr"}, "fr"},
                      LocaleCase{"OtherLanguage", "", {nullptr, nullptr, "de_DE.UTF-8"}, "en"},
                      LocaleCase{"CLocale", "", {nullptr, nullptr, "C"}, "en"},
                      LocaleCase{"NothingSet", "", {nullptr, nullptr, nullptr}, "en"},
                      LocaleCase{"LcMessagesOverLang", "", {nullptr, "fr_FR.UTF-8", "en_US.UTF-8"}, "fr"},
                      LocaleCase{"LcAllOverBoth", "", {"fr_CA.UTF-8", "en_US.UTF-8", "en_US.UTF-8"}, "fr"},
                      LocaleCase{"LcAllInEnglishOverFrench", "", {"C.UTF-8", "fr_FR.UTF-8", "fr_FR.UTF-8"}, "en"},
                      LocaleCase{"EmptyCountsAsUnset", "", {"", "", "fr_FR.UTF-8"}, "fr"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DefaultFolders, LieBesideTheProgramsFolder) {
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  // Goes one folder up from the program's own: for /opt/x/bin/test this gives /opt/x, below which
  // lib and share are expected.
  const std::filesystem::path top = std::filesystem::weakly_canonical(program.parent_path() / "..");
  EXPECT_EQ(qor::DefaultModulePath(), top / "lib" / "zundrel" / "modules");
  EXPECT_EQ(qor::DefaultResourceDir(), top / "share" / "zundrel");
  // Holds only while the module path is still the one the process started with, so a test that
  // changes it has to put it back.
  EXPECT_EQ(qor::Settings().modulePath, qor::DefaultModulePath());
}

} // namespace
