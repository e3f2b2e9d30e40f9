// Loads the module as the platform does and finds each of its registrations through the class
// dictionary; no function of the module is called by name.
#include "CommandFramework.h"
#include "Platform/ClassDictionary.h"
#include "Platform/ModuleLoader.h"
#include "Platform/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Loads the real module once and then inspects what it left in the platform's registries: classes
// made by name, extensions on types, meta-classes and the introspection of its controls. The
// shared result of that first load is kept in a static member, since a later load registers
// nothing more. Tests assert that it succeeded before they look anything up. Lookups go by class
// name, so the strings here are part of the contract between the module and the platform.
class ModuleRegistration : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The path has to be set before the load, which looks for the module there.
    qor::Settings().modulePath = qor::DefaultModulePath();
    firstLoad = qor::LoadModule("Zundrel");
  }
  static qor::ModuleLoadResult firstLoad;
};

// The definition of the static member that SetUpTestSuite fills; it is shared by every test of the
// suite.
qor::ModuleLoadResult ModuleRegistration::firstLoad;

TEST_F(ModuleRegistration, WalksTheTableOnceCallingEveryEntryButTheNullOne) {
  ASSERT_TRUE(firstLoad.ok) << firstLoad.message;
  EXPECT_EQ(firstLoad.registrations, 6);

  const qor::ModuleLoadResult again = qor::LoadModule("Zundrel");
  EXPECT_TRUE(again.ok) << again.message;
  // A repeated load succeeds but registers nothing, so entries are not doubled. This is also why
  // the count of 6 must come from the first load.
  EXPECT_EQ(again.registrations, 0);
}

TEST_F(ModuleRegistration, RegistersCommandsAndBuildersByName) {
  ASSERT_TRUE(firstLoad.ok) << firstLoad.message;
  for (const char* name : {"QORPLMParmEditCmd", "QORPLMParmPublishSynchroCmd", "QORPLMParmEditPanelSYPMetaClassBuilder",
                           "QORPLMParmSynchroChooserCtlSYPMetaClassBuilder"})
    EXPECT_TRUE(qor::IsClassRegistered(name)) << name;
}

TEST_F(ModuleRegistration, RegistersTheEditExtensionOnFiveParameterTypesAndTheReorderExtensionOnItsOwn) {
  ASSERT_TRUE(firstLoad.ok) << firstLoad.message;
  for (const char* type : {"PCCMemParameterUsage", "PCCMemParameterAggregation", "PCCMemPlmParameter",
                           "PCCMemComputedParameter", "PCCMemParameterPort"}) {
    // Both directions are checked: a type with the edit extension must not answer for reorder as
    // well, nor the reverse below.
    EXPECT_TRUE(qor::HasExtension(type, QORIEdit::IID())) << type;
    EXPECT_FALSE(qor::HasExtension(type, QORICmdReorder::IID())) << type;
  }
  EXPECT_TRUE(qor::HasExtension("Reorder_PlmParameter", QORICmdReorder::IID()));
  EXPECT_FALSE(qor::HasExtension("Reorder_PlmParameter", QORIEdit::IID()));
}

struct ExpectedMetaClass {
  const char* className;
  int kind;
  const char* base;
  // For kind 1 this holds a single name, compared with GetType(); for the other kinds it is the
  // complete list of extended types, in order.
  std::vector<std::string> types;
};

/// Asks, through the platform only, for what makes the module's other meta-classes: an edit
/// command made by name builds both notifications, and each control's handler creator checks the
/// class of the object it is given.
void MakeTheLazyMetaClasses() {
  // The command is released at once. Only the meta-classes made along the way are wanted, and they
  // remain.
  QORBaseUnknown_var::Adopt(qor::CreateByName("QORPLMParmEditCmd"));
  // Deliberately an object of the wrong class: the creator must consult its control's meta-class
  // to refuse it, and no handler results that would need releasing.
  auto notAControl = QORHandle<QORSYPEventArgs>::Adopt(new QORSYPEventArgs(nullptr));
  for (const char* control : {"QORPLMParmEditPanel", "QORPLMParmSynchroChooserCtl"}) {
    const QORSYPMetaClass* introspection = qor::IntrospectionMetaClass(control);
    // Handlers count from 1, so the count is checked before the first is fetched. A control
    // without introspection is skipped here and shows up as a missing meta-class in the test.
    if (introspection && introspection->GetEventHandlerCount() > 0)
      introspection->GetEventHandler(1).creator(notAControl.get());
  }
}

TEST_F(ModuleRegistration, DescribesItsSixClassesInTheModulesFramework) {
  ASSERT_TRUE(firstLoad.ok) << firstLoad.message;
  // Has to run before the lookups, because four of the six meta-classes exist only once something
  // has asked for them.
  MakeTheLazyMetaClasses();
  // Spelling matters: the notifications have the type QORNull and the controls QORNULL, and the
  // comparison counts case.
  const ExpectedMetaClass expected[] = {
      {"QORECmdReorderPlmParameter", 2, "QORICmdReorder", {"Reorder_PlmParameter"}},
      {"QORPLMParmEdit",
       4,
       "QORIEdit",
       {"PCCMemParameterUsage", "PCCMemParameterAggregation", "PCCMemPlmParameter", "PCCMemComputedParameter",
        "PCCMemParameterPort"}},
      {"ZundrelCancelNotification", 1, "QORNotification", {"QORNull"}},
      {"ZundrelOKNotification", 1, "QORNotification", {"QORNull"}},
      {"QORPLMParmEditPanel", 1, "QORVidCtl", {"QORNULL"}},
      {"QORPLMParmSynchroChooserCtl", 1, "QORVidCtl", {"QORNULL"}},
  };
  for (const ExpectedMetaClass& meta : expected) {
    // Adds the class name to any failure inside the loop, since the checks are the same for each
    // class.
    SCOPED_TRACE(meta.className);
    const QORMetaClass* found = FindMetaObject(meta.className);
    // A missing meta-class ends the whole test, as the checks below would go through a null
    // pointer.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetClassKind(), meta.kind);
    ASSERT_NE(found->GetBaseMetaClass(), nullptr);
    EXPECT_STREQ(found->GetBaseMetaClass()->GetClassName(), meta.base);
    EXPECT_STREQ(found->GetFramework(), "Zundrelkit");
    if (meta.kind == 1)
      EXPECT_STREQ(found->GetType(), meta.types.front().c_str());
    else
      EXPECT_EQ(found->GetExtendedTypes(), meta.types);
  }
}

TEST_F(ModuleRegistration, ChooserIntrospectionDeclaresItsNamePropertyAndEditHandler) {
  ASSERT_TRUE(firstLoad.ok) << firstLoad.message;
  const QORSYPMetaClass* chooser = qor::IntrospectionMetaClass("QORPLMParmSynchroChooserCtl");
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->GetBaseClassName(), QORUnicodeString("QORVidCtl"));

  ASSERT_EQ(chooser->GetPropertyCount(), 1);
  // Properties are numbered from 1, like the handlers, so 1 is the only valid index here.
  const auto& property = chooser->GetProperty(1);
  EXPECT_EQ(property.name, QORUnicodeString("ParameterEditor"));
  EXPECT_STREQ(property.typeName, "QORUnicodeString");
  EXPECT_STREQ(property.editorKind, "LineEditor");
  EXPECT_NE(property.getter, nullptr);
  EXPECT_NE(property.setter, nullptr);

  ASSERT_EQ(chooser->GetEventHandlerCount(), 1);
  const auto& handler = chooser->GetEventHandler(1);
  EXPECT_EQ(handler.name, QORUnicodeString("OnParamNameEditCB"));
  // Compares addresses: the handler has to refer to the very meta-class object of the arguments
  // class, not to one with an equal name.
  EXPECT_EQ(handler.argumentsMetaClass, QORSYPEventArgs::MetaObject());
  ASSERT_NE(handler.creator, nullptr);
  // Only a name chooser can be bound; anything else gets no handler.
  EXPECT_EQ(handler.creator(nullptr), nullptr);
  // A real object of another class is refused just as null is, so the creator has to look at the
  // class and not only at the pointer.
  auto other = QORHandle<QORSYPEventArgs>::Adopt(new QORSYPEventArgs(nullptr));
  EXPECT_EQ(handler.creator(other.get()), nullptr);
}

TEST_F(ModuleRegistration, PublishCommandByNameIsAStateCommandWithItsResourceName) {
  ASSERT_TRUE(firstLoad.ok) << firstLoad.message;
  auto created = QORBaseUnknown_var::Adopt(qor::CreateByName("QORPLMParmPublishSynchroCmd"));
  ASSERT_TRUE(created);
  // The cast pointer is used only while the handle above keeps the object alive.
  auto* command =
      QORSysDynamicCast<QORStateCommand>(QORStateCommand::MetaObject(), created.get(), QORStateCommand::ClassName());
  ASSERT_NE(command, nullptr);
  EXPECT_STREQ(command->GetName(), "PublishPLMSynchro");
  EXPECT_EQ(command->GetBehavior(), 64);
  EXPECT_EQ(command->GetCommandMode(), 1);
  // The object calls itself QORStateCommand although it was created under its own name; that name
  // appears as its first resource file below.
  EXPECT_STREQ(command->IsA(), "QORStateCommand");
  EXPECT_STREQ(command->GetResourceFilename(0), "QORPLMParmPublishSynchroCmd");

  auto agent = QORHandle<QORDialogAgent>::Adopt(new QORDialogAgent("Reference"));
  // Level 1 has to give the same resource name as a plain dialog agent gives at level 0. Asking a
  // real agent keeps the platform's own name out of this test.
  EXPECT_STREQ(command->GetResourceFilename(1), agent->GetResourceFilename(0));
}

} // namespace
