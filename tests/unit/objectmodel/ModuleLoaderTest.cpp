// The module loader on small module libraries built beside the tests and opened at run time.
#include "Platform/ModuleLoader.h"
#include "Platform/ClassDictionary.h"
#include "Platform/Settings.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

const std::string kModuleDir = ZUNDREL_TEST_MODULE_DIR;

std::string LibraryPath(const std::string& name) {
  return kModuleDir + "/lib" + name + ".so";
}

/// The call counter of an entry of the test module, read from the library already open.
int EntryCalls(int entry) {
  void* library = dlopen(LibraryPath("ObjectModelTestModule").c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!library) return -1;
  auto calls = reinterpret_cast<int (*)(int)>(dlsym(library, "ObjectModelTestModuleCalls"));
  int answer = calls ? calls(entry) : -1;
  dlclose(library);
  return answer;
}

class ModuleLoader : public ::testing::Test {
protected:
  void SetUp() override {
    savedPath = qor::Settings().modulePath;
    qor::Settings().modulePath = "/nonexistent-folder:" + kModuleDir;
  }
  void TearDown() override {
    qor::Settings().modulePath = savedPath;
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

  QORBaseUnknown_var widget = QORBaseUnknown_var::Adopt(qor::CreateByName("ObjectModelTestWidget"));
  ASSERT_TRUE(widget);
  EXPECT_STREQ(widget->IsA(), "ObjectModelTestWidget");
  widget.reset();

  qor::ModuleLoadResult second = qor::LoadModule("ObjectModelTestModule");
  EXPECT_TRUE(second.ok) << second.message;
  EXPECT_EQ(second.registrations, 0);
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

  qor::ModuleLoadResult again =
      qor::LoadModuleFile("ObjectModelFailingModule", LibraryPath("ObjectModelFailingModule"));
  EXPECT_TRUE(again.ok);
  EXPECT_EQ(again.registrations, 0);
}

struct MissingCase {
  const char* name;
  const char* module;
  std::string path; // empty: looked up in the module path
  const char* reason;
};

void PrintTo(const MissingCase& given, std::ostream* out) {
  *out << given.name;
}

class ModuleLoaderFailure : public ModuleLoader, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(ModuleLoaderFailure, NamesTheModuleAndTheReason) {
  const MissingCase& missing = GetParam();
  qor::ModuleLoadResult result =
      missing.path.empty() ? qor::LoadModule(missing.module) : qor::LoadModuleFile(missing.module, missing.path);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.registrations, 0);
  EXPECT_EQ(result.message.rfind(std::string("module ") + missing.module + ": ", 0), 0u) << result.message;
  EXPECT_NE(result.message.find(missing.reason), std::string::npos) << result.message;
}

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
