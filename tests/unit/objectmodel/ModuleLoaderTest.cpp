// The module loader on small module libraries built beside the tests and opened at run time.
#include "Platform/ModuleLoader.h"
#include "Framework/QORCatalog.h"
#include "Platform/ClassDictionary.h"
#include "Platform/Facts.h"
#include "Platform/Settings.h"
#include "Platform/UserCommands.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// Loads real module libraries and checks what the loader answers and what registration leaves
// behind: classes, menu commands, catalogs and recorded facts. A load answers with ok, a
// registration count and a message that gives the reasons of a failure, while oddities that do not
// fail the load show up as check failure facts. Settings, class dictionary, facts and opened
// libraries are shared by the whole process, so the fixture restores the module path and resets
// the dictionary after each test, and fact checks start from a count taken beforehand.
const std::string kModuleDir = ZUNDREL_TEST_MODULE_DIR;

std::string LibraryPath(const std::string& name) {
  return kModuleDir + "/lib" + name + ".so";
}

/// The call counter of an entry of the test module, read from the library already open.
int EntryCalls(int entry) {
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so asking for the
  // counter never loads the module by itself. An answer of -1 means not loaded or no such symbol,
  // which 0 calls could not tell.
  void* library = dlopen(LibraryPath("ObjectModelTestModule").c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!library) return -1;
  auto calls = reinterpret_cast<int (*)(int)>(dlsym(library, "ObjectModelTestModuleCalls"));
  int answer = calls ? calls(entry) : -1;
  // Gives back only the reference taken by the dlopen above; the loader's own keeps the library
  // open.
  dlclose(library);
  return answer;
}

class ModuleLoader : public ::testing::Test {
protected:
  void SetUp() override {
    savedPath = qor::Settings().modulePath;
    // The missing folder comes first, so each lookup by name also shows that the search goes on
    // past a folder that does not exist.
    qor::Settings().modulePath = "/nonexistent-folder:" + kModuleDir;
  }
  void TearDown() override {
    qor::Settings().modulePath = savedPath;
    // Forgets the classes and menu commands the test registered. A later LoadModule of the same
    // library then registers them anew instead of answering that nothing was left to do.
    qor::ResetClassDictionary();
  }
  std::filesystem::path savedPath;
};

TEST_F(ModuleLoader, CallsEachEntryOnceSkippingNullsAndDoesNothingTheSecondTime) {
  qor::ModuleLoadResult first = qor::LoadModule("ObjectModelTestModule");
  ASSERT_TRUE(first.ok) << first.message;
  EXPECT_EQ(first.registrations, 3);
  EXPECT_TRUE(first.message.empty());
  for (int entry = 0; entry < 3; ++entry)
    EXPECT_EQ(EntryCalls(entry), 1) << "entry " << entry;
  EXPECT_TRUE(qor::IsClassRegistered("ObjectModelTestWidget"));

  // CreateByName hands over a reference the caller owns; Adopt takes it without adding another, so
  // the reset below releases the widget.
  QORBaseUnknown_var widget = QORBaseUnknown_var::Adopt(qor::CreateByName("ObjectModelTestWidget"));
  ASSERT_TRUE(widget);
  EXPECT_STREQ(widget->IsA(), "ObjectModelTestWidget");
  widget.reset();

  qor::ModuleLoadResult second = qor::LoadModule("ObjectModelTestModule");
  EXPECT_TRUE(second.ok) << second.message;
  EXPECT_EQ(second.registrations, 0);
  // The same file under another module name must be recognised as already loaded, or its three
  // entries would run a second time.
  qor::ModuleLoadResult otherName = qor::LoadModuleFile("ObjectModelSameLibrary", LibraryPath("ObjectModelTestModule"));
  EXPECT_TRUE(otherName.ok) << otherName.message;
  EXPECT_EQ(otherName.registrations, 0);
  for (int entry = 0; entry < 3; ++entry)
    EXPECT_EQ(EntryCalls(entry), 1) << "entry " << entry;
}

TEST_F(ModuleLoader, ReportsFailedRegistrationsByEntryAndRunsTheOthers) {
  qor::ModuleLoadResult result =
      qor::LoadModuleFile("ObjectModelFailingModule", LibraryPath("ObjectModelFailingModule"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.registrations, 3);
  EXPECT_NE(result.message.find("ObjectModelFailingModule"), std::string::npos) << result.message;
  EXPECT_NE(result.message.find("entry 1 returned no module object"), std::string::npos) << result.message;
  EXPECT_NE(result.message.find("entry 2 raised: registration refused"), std::string::npos) << result.message;
  EXPECT_TRUE(qor::IsClassRegistered("ObjectModelFailingModuleSurvivor"));

  // The failures were told by the first load. A repeated load does not try the failed entries
  // again and answers ok with nothing registered.
  qor::ModuleLoadResult again =
      qor::LoadModuleFile("ObjectModelFailingModule", LibraryPath("ObjectModelFailingModule"));
  EXPECT_TRUE(again.ok);
  EXPECT_EQ(again.registrations, 0);
}

// Counts matches that do not overlap, as each search resumes behind the last match: "aa" occurs
// once in "aaa". The part must not be empty, since the search would then stay at the same position
// for good.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++count;
  return count;
}

TEST_F(ModuleLoader, LoadsEveryModuleOfThePathOnceAndNamesEachFailure) {
  // The test folder holds a good module, one whose registrations partly fail and a library without
  // a table; listed twice, each name is tried once.
  qor::Settings().modulePath = "/nonexistent-folder:" + kModuleDir + ":" + kModuleDir;
  qor::ModuleLoadResult result = qor::LoadEveryModule();
  EXPECT_FALSE(result.ok);
  // Three from ObjectModelTestModule and three from ObjectModelFailingModule, the numbers each
  // gives when loaded alone; the library without a table adds none. Running the folder's second
  // listing would raise the sum.
  EXPECT_EQ(result.registrations, 6) << result.message;
  EXPECT_TRUE(qor::IsClassRegistered("ObjectModelTestWidget"));
  EXPECT_TRUE(qor::IsClassRegistered("ObjectModelFailingModuleSurvivor"));
  EXPECT_EQ(Occurrences(result.message, "module ObjectModelFailingModule: failed registration"), 1u) << result.message;
  EXPECT_EQ(Occurrences(result.message, "module ObjectModelNoTableLibrary: "), 1u) << result.message;
  // The message speaks of failures only, so the module that loaded well is not in it.
  EXPECT_EQ(Occurrences(result.message, "ObjectModelTestModule"), 0u) << result.message;
}

TEST_F(ModuleLoader, FindingNoModuleInThePathIsAFailureNamingTheFolders) {
  // The path separates folders by colons, while the message lists them with a comma and a space.
  qor::Settings().modulePath = "/nonexistent-folder:/nonexistent-too";
  qor::ModuleLoadResult result = qor::LoadEveryModule();
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.registrations, 0);
  EXPECT_NE(result.message.find("no module library"), std::string::npos) << result.message;
  EXPECT_NE(result.message.find("/nonexistent-folder, /nonexistent-too"), std::string::npos) << result.message;
}

TEST_F(ModuleLoader, CatalogsBesideALoadedModuleAreFoundAfterTheResourceFolder) {
  // The whole settings are kept here because this test also changes resourceDir, and TearDown puts
  // back the module path only.
  const qor::PlatformSettings saved = qor::Settings();
  const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "zundrel-module-catalog-test";
  // Clears what an interrupted earlier run may have left, as the folder's name is the same in each
  // run.
  std::filesystem::remove_all(scratch);
  const std::filesystem::path withCatalog = scratch / "with-catalog";
  std::filesystem::create_directories(withCatalog / "catalogs" / "en");
  std::ofstream(withCatalog / "catalogs" / "en" / "ObjectModelModuleCatalog.zcat")
      << "Where = in the resource folder\n";
  // This folder is never created, so the text looked up first can come only from the catalog
  // beside the module.
  qor::Settings().resourceDir = scratch / "without-catalogs";
  ASSERT_TRUE(qor::LoadModule("ObjectModelTestModule").ok);

  // Paths compare by their text, so the expected folder is brought to normal form before the
  // search.
  const std::vector<std::filesystem::path> folders = qor::LoadedModuleFolders();
  EXPECT_NE(std::find(folders.begin(), folders.end(), std::filesystem::path(kModuleDir).lexically_normal()),
            folders.end());
  EXPECT_EQ(QORGetNlsString("ObjectModelModuleCatalog", "Where").Utf8(), "beside the module");
  // The resource folder comes first, so that no module changes the texts the platform ships.
  qor::Settings().resourceDir = withCatalog;
  // The same key now gives the other text: a lookup made earlier must not pin the catalog found
  // then.
  EXPECT_EQ(QORGetNlsString("ObjectModelModuleCatalog", "Where").Utf8(), "in the resource folder");

  qor::Settings() = saved;
  std::filesystem::remove_all(scratch);
}

/// The reports of the check failures recorded since fact `first`, without their places.
std::vector<std::string> CheckReportsSince(std::size_t first) {
  std::vector<std::string> reports;
  for (const qor::Fact& fact : qor::FactsSince(first))
    if (fact.kind == qor::FactKind::CheckFailure) reports.push_back(fact.title);
  return reports;
}

// These libraries lie apart from kModuleDir, which LoadEveryModule goes through; there they would
// change the counts its test expects.
std::string DiagnosedLibrary(const std::string& name) {
  return std::string(ZUNDREL_TEST_DIAGNOSED_MODULE_DIR) + "/lib" + name + ".so";
}

TEST_F(ModuleLoader, AModuleThatTakesAnothersClassNameOverIsReportedNamingBoth) {
  ASSERT_TRUE(qor::LoadModule("ObjectModelTestModule").ok);
  // Taken after the first module is loaded, so that only reports raised by loading the rival are
  // compared.
  const std::size_t first = qor::FactCount();
  ASSERT_TRUE(qor::LoadModuleFile("ObjectModelRivalModule", DiagnosedLibrary("ObjectModelRivalModule")).ok);
  EXPECT_EQ(
      CheckReportsSince(first),
      (std::vector<std::string>{"module ObjectModelRivalModule replaces the class \"ObjectModelTestWidget\" that "
                                "module ObjectModelTestModule registered under the same name",
                                "module ObjectModelRivalModule replaces the menu command \"ObjectModelTestWidget\" "
                                "that module ObjectModelTestModule offered"}));
  // The menu shows the later one, as the later class is the one made.
  const std::vector<qor::UserCommand> offered = qor::UserCommands();
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered.front().module, "ObjectModelRivalModule");
  // The later registration still wins, as it did before it was reported.
  QORBaseUnknown* made = qor::CreateByName("ObjectModelTestWidget");
  ASSERT_NE(made, nullptr);
  // Registered name and IsA differ on purpose: the name asked for is the test module's, and IsA
  // tells whose creator ran.
  EXPECT_STREQ(made->IsA(), "ObjectModelRivalWidget");
  made->Release();

  // Registered again by its own module (a reset dictionary), a name is no one else's.
  qor::ResetClassDictionary();
  // The reset also forgot which module held the name, so this load must raise no report of a
  // replacement.
  const std::size_t again = qor::FactCount();
  ASSERT_TRUE(qor::LoadModule("ObjectModelTestModule").ok);
  EXPECT_EQ(CheckReportsSince(again), std::vector<std::string>());
}

TEST_F(ModuleLoader, AModulesMenuCommandIsOfferedWithTheIconBesideItsLibraryUntilTheDictionaryIsReset) {
  ASSERT_TRUE(qor::LoadModule("ObjectModelTestModule").ok);
  const std::vector<qor::UserCommand> offered = qor::UserCommands();
  ASSERT_EQ(offered.size(), 1u);
  const qor::UserCommand& command = offered.front();
  EXPECT_EQ(command.module, "ObjectModelTestModule");
  EXPECT_EQ(command.commandClass, "ObjectModelTestWidget");
  EXPECT_EQ(command.shortcut, "Ctrl+Shift+W");
  EXPECT_TRUE(command.tipKey.empty());
  // The icon's path is built from the folder of the library that registered the command, not from
  // the resource folder.
  EXPECT_EQ(command.icon, std::filesystem::path(kModuleDir) / "icons" / "Widget.svg");
  // Without a target extension, any selection suits it.
  QORHandle<QORCSO> none = QORHandle<QORCSO>::Adopt(new QORCSO());
  EXPECT_TRUE(qor::UserCommandAccepts(command, *none));

  const std::size_t first = qor::FactCount();
  // The second field, the catalog, is null here. Such a header is reported and not added, so the
  // one command offered before stays the only one.
  QORUserCommands::Register(
      QORUserCommandHeader{"ObjectModelTestWidget", nullptr, "Label", nullptr, nullptr, nullptr, nullptr});
  EXPECT_EQ(CheckReportsSince(first),
            std::vector<std::string>{"user command without command class, catalog or label key"});
  EXPECT_EQ(qor::UserCommands().size(), 1u);
  qor::ResetClassDictionary();
  EXPECT_TRUE(qor::UserCommands().empty());
}

TEST_F(ModuleLoader, AModuleObjectNamedOtherwiseThanItsLibraryIsReported) {
  const std::size_t first = qor::FactCount();
  // A wrong module object name is only reported; the load itself still succeeds.
  EXPECT_TRUE(qor::LoadModuleFile("ObjectModelMisnamedModule", DiagnosedLibrary("ObjectModelMisnamedModule")).ok);
  EXPECT_EQ(CheckReportsSince(first),
            std::vector<std::string>{"module ObjectModelMisnamedModule: libObjectModelMisnamedModule.so builds the "
                                     "module object \"ObjectModelOtherName\"; a module object is named like its "
                                     "library (libObjectModelMisnamedModule.so)"});
}

struct MissingCase {
  const char* name;
  const char* module;
  std::string path; // empty: looked up in the module path
  const char* reason;
};

// GoogleTest finds this by the argument's type and prints the case's name in place of the raw
// bytes of the struct.
void PrintTo(const MissingCase& given, std::ostream* out) {
  *out << given.name;
}

// Takes the module path and the clean-up from ModuleLoader, so a case with an empty path is
// searched for in the same folders.
class ModuleLoaderFailure : public ModuleLoader, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(ModuleLoaderFailure, NamesTheModuleAndTheReason) {
  const MissingCase& missing = GetParam();
  qor::ModuleLoadResult result =
      missing.path.empty() ? qor::LoadModule(missing.module) : qor::LoadModuleFile(missing.module, missing.path);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.registrations, 0);
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // message begins with the module's name.
  EXPECT_EQ(result.message.rfind(std::string("module ") + missing.module + ": ", 0), 0u) << result.message;
  EXPECT_NE(result.message.find(missing.reason), std::string::npos) << result.message;
}

// The first case has an empty path and goes through LoadModule; the other two name their file and
// go through LoadModuleFile. The lambda turns the case names into test names, so they must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Modules, ModuleLoaderFailure,
                         ::testing::Values(MissingCase{"NotInModulePath", "ObjectModelNoSuchModule", "",
                                                       "libObjectModelNoSuchModule.so not found"},
                                           MissingCase{"UnreadableFile", "ObjectModelNoSuchFile",
                                                       kModuleDir + "/libNoSuchFile.so", "cannot load"},
                                           MissingCase{"NoRegistrationTable", "ObjectModelNoTableLibrary",
                                                       LibraryPath("ObjectModelNoTableLibrary"),
                                                       "has no registration table"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
