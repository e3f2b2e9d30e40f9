// Locale resolution from an explicit choice or LANG, and the folders beside the running program.
#include "Platform/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs locale resolution through a table of cases, each giving an explicit choice, a LANG value
// and the expected locale. The fixture saves LANG before a case and puts it back afterwards, so
// the test body is free to set or unset it. A separate test derives the installation's top folder
// from the running program and compares the default module and resource folders with it.
struct LocaleCase {
  const char* name;
  const char* explicitChoice;
  const char* lang; // null: LANG unset
  const char* locale;
};

void PrintTo(const LocaleCase& given, std::ostream* out) {
  *out << given.name;
}

class LocaleResolution : public ::testing::TestWithParam<LocaleCase> {
protected:
  void SetUp() override {
    const char* lang = std::getenv("LANG");
    // Unset and empty are different states: a LANG that was unset must be unset again, not
    // restored as an empty text.
    hadLang = lang != nullptr;
    // Copied, because getenv answers a pointer into the environment, which the setenv in the test
    // body may change.
    if (lang) savedLang = lang;
  }
  void TearDown() override {
    if (hadLang) {
      setenv("LANG", savedLang.c_str(), 1);
    } else {
      unsetenv("LANG");
    }
  }
  bool hadLang = false;
  std::string savedLang;
};

TEST_P(LocaleResolution, PrefersTheExplicitChoiceThenLangThenEnglish) {
  const LocaleCase& given = GetParam();
  if (given.lang) {
    setenv("LANG", given.lang, 1);
  } else {
    unsetenv("LANG");
  }
  EXPECT_EQ(qor::ResolveLocale(given.explicitChoice), given.locale);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, LocaleResolution,
    ::testing::Values(LocaleCase{"ExplicitWins", "keys", "fr_FR.UTF-8", "keys"},
                      LocaleCase{"FrenchLang", "", "fr_FR.UTF-8", "fr"}, LocaleCase{"EnglishLang", "", "en_GB", "en"},
                      LocaleCase{"LanguageOnly", "", "fr", "fr"}, LocaleCase{"OtherLanguage", "", "de_DE.UTF-8", "en"},
                      LocaleCase{"CLocale", "", "C", "en"}, LocaleCase{"NoLang", "", nullptr, "en"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DefaultFolders, LieBesideTheProgramsFolder) {
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  // For a program at /x/bin/test the parent is /x/bin, and resolving the ".." gives /x.
  const std::filesystem::path top = std::filesystem::weakly_canonical(program.parent_path() / "..");
  EXPECT_EQ(qor::DefaultModulePath(), top / "lib" / "zundrel" / "modules");
  EXPECT_EQ(qor::DefaultResourceDir(), top / "share" / "zundrel");
  EXPECT_EQ(qor::Settings().modulePath, qor::DefaultModulePath());
}

} // namespace
