// Extension lookup through the class dictionary, extension lifetimes, and classes created by name.
#include "TestClasses.h"

#include "ObjectModel/QORClassDefinition.h"
#include "Platform/ClassDictionary.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Asks objects for ITestGreeter and has the class dictionary answer with a TestGreeterExtension
// bound to the object. SetUp registers the extension with its creator and names the types it
// extends; a query through GreeterOf then finds or creates it, and TearDown resets the dictionary.
// Most checks read reference counts, because a reference taken on an extension is counted on its
// object, and the extension lives as long as that object. The last tests call the creation
// function directly and create classes by registered name.
class ExtensionLookup : public ::testing::Test {
protected:
  void SetUp() override {
    // TestBolt is reached only through this declared type name: the extension is attached to
    // "TestFastener", not to the class itself.
    QORDeclareImplementationType("TestBolt", "TestFastener");
    TestGreeterExtension::MetaObject()->SetExtensionOf("TestFastener");
    QORFillDictionary::Register(TestGreeterExtension::MetaObject(), ITestGreeter::MetaObject(),
                                &CreateBOAITestGreeterTestGreeterExtension, nullptr, 1);
  }
  void TearDown() override { qor::ResetClassDictionary(); }

  // The conversion to a handle queries the object, so the lookup happens here; the handle is empty
  // when no extension applies.
  static QORHandle<ITestGreeter> GreeterOf(QORBaseUnknown* object) { return QORHandle<ITestGreeter>(object); }
};

// Holds a function rather than an object, so nothing is created while the suite is being set up
// and each test gets a fresh object.
struct ExtendedKind {
  const char* name;
  std::function<QORBaseUnknown*()> make; // answers a creation reference
};

void PrintTo(const ExtendedKind& given, std::ostream* out) {
  *out << given.name;
}

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ExtensionLookupByType : public ExtensionLookup, public ::testing::WithParamInterface<ExtendedKind> {};

TEST_P(ExtensionLookupByType, GivesTheSameExtensionBoundToTheObject) {
  const int extensionsBefore = TestGreeterExtension::alive;
  QORBaseUnknown_var object = QORBaseUnknown_var::Adopt(GetParam().make());
  QORHandle<ITestGreeter> greeter = GreeterOf(object.get());
  ASSERT_TRUE(greeter);
  EXPECT_EQ(greeter->Greet(), "hello");
  // GetImpl on an extension answers the object it extends.
  EXPECT_EQ(greeter->GetImpl(), object.get());
  EXPECT_EQ(TestGreeterExtension::implAtCreation, object->IsA()) << "the extension was unbound in its constructor";
  EXPECT_EQ(object->GetRefCount(), 2u) << "the extension's reference is its object's";

  QORHandle<ITestGreeter> again = GreeterOf(object.get());
  EXPECT_EQ(again.get(), greeter.get());
  // The second query must find the extension made by the first; one more alive than before, not
  // two, shows that.
  EXPECT_EQ(TestGreeterExtension::alive, extensionsBefore + 1);

  // Both handles hold references on the object, so they have to go first for object.reset() to be
  // the last release and take the extension with it.
  greeter.reset();
  again.reset();
  EXPECT_EQ(object->GetRefCount(), 1u);
  object.reset();
  EXPECT_EQ(TestGreeterExtension::alive, extensionsBefore) << "the extension outlived its object";
}

INSTANTIATE_TEST_SUITE_P(
    ImplementationTypes, ExtensionLookupByType,
    ::testing::Values(ExtendedKind{"CreationType", [] { return static_cast<QORBaseUnknown*>(new TestPart()); }},
                      ExtendedKind{"DerivedClass", [] { return static_cast<QORBaseUnknown*>(new TestPartVariant()); }},
                      ExtendedKind{"DeclaredType", [] { return static_cast<QORBaseUnknown*>(new TestBolt()); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtensionLookup, TypeAddedAfterRegistrationCountsAtLookup) {
  QORBaseUnknown_var gadget = QORBaseUnknown_var::Adopt(new TestGadget());
  EXPECT_FALSE(GreeterOf(gadget.get()));
  EXPECT_FALSE(qor::HasExtension("TestGadget", ITestGreeter::IID()));

  // Nothing is registered again. The extended types are read from the meta-class at each lookup,
  // so changing it is enough for TestGadget to be found.
  FindMetaObject("TestGreeterExtension")->SetExtensionOf(TestGadget::MetaObject());
  EXPECT_TRUE(qor::HasExtension("TestGadget", ITestGreeter::IID()));
  QORHandle<ITestGreeter> greeter = GreeterOf(gadget.get());
  ASSERT_TRUE(greeter);
  EXPECT_EQ(greeter->GetImpl(), gadget.get());
}

TEST_F(ExtensionLookup, ExtensionPassesQueriesItCannotAnswerToItsObject) {
  QORHandle<TestPart> part = QORHandle<TestPart>::Adopt(new TestPart());
  QORHandle<ITestGreeter> greeter = GreeterOf(part.get());
  ASSERT_TRUE(greeter);
  // The extension cannot answer ITestNamed itself and passes the query on. Both sides are cast to
  // the common base below, so that the comparison is between addresses of the same subobject.
  QORHandle<ITestNamed> named(greeter.get());
  ASSERT_TRUE(named);
  EXPECT_EQ(static_cast<QORBaseUnknown*>(named.get()), static_cast<QORBaseUnknown*>(part.get()));

  QORHandle<TestGreeterExtension> extension(greeter.get());
  ASSERT_TRUE(extension);
  QORBaseUnknown_var root(extension.get());
  EXPECT_EQ(root->GetImpl(), part.get());
  // The handles part, greeter, named, extension and root each count one, and all five land on the
  // part.
  EXPECT_EQ(part->GetRefCount(), 5u);
}

TEST_F(ExtensionLookup, ExtensionCannotBeReferencedWeakly) {
  QORHandle<TestPart> part = QORHandle<TestPart>::Adopt(new TestPart());
  QORHandle<ITestGreeter> greeter = GreeterOf(part.get());
  ASSERT_TRUE(greeter);
  // A weak reference made from an extension stays unset rather than pointing at the extended
  // object.
  QORBaseUnknown_WR weak(greeter.get());
  EXPECT_FALSE(weak.IsSet());
  EXPECT_EQ(weak.Get(), nullptr);
}

TEST_F(ExtensionLookup, TypesWithoutRegistrationAndDroppedRegistrationsGiveNoInterface) {
  QORBaseUnknown_var gadget = QORBaseUnknown_var::Adopt(new TestBolt());
  // TestBolt had an extension until now; dropping the registrations before the first query leaves
  // nothing to find.
  qor::ResetClassDictionary();
  // Starts out non-null so that the check below proves the failed query wrote null to it.
  void* out = reinterpret_cast<void*>(gadget.get());
  EXPECT_EQ(gadget->QueryInterface(ITestGreeter::IID(), &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(gadget->GetRefCount(), 1u);
  EXPECT_FALSE(qor::HasExtension("TestPart", ITestGreeter::IID()));
}

TEST_F(ExtensionLookup, CreatorMakingNoExtensionGivesNothing) {
  QORHandle<TestPart> part = QORHandle<TestPart>::Adopt(new TestPart());
  const std::size_t alive = QORLiveObjectCount();
  // The creator returns an object of the wrong class. It has to be released, not just refused,
  // which the unchanged live count shows.
  void* made = ToCreateBOA(part.get(), nullptr, TestGreeterExtension::MetaObject(), ITestGreeter::IID(),
                           [] { return static_cast<QORBaseUnknown*>(new TestGadget()); });
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(QORLiveObjectCount(), alive) << "the refused object was kept";
  // A creator that returns null gives null as well, and neither attempt leaves a reference on the
  // part.
  EXPECT_EQ(ToCreateBOA(part.get(), nullptr, TestGreeterExtension::MetaObject(), ITestGreeter::IID(),
                        [] { return static_cast<QORBaseUnknown*>(nullptr); }),
            nullptr);
  EXPECT_EQ(part->GetRefCount(), 1u);
}

QORBaseUnknown* CreateTestGadget() {
  return new TestGadget();
} // the caller owns it

TEST_F(ExtensionLookup, ClassesAreCreatedByTheirRegisteredName) {
  QORFillDictionary::Register("TestGadgetByName", &CreateTestGadget);
  QORFillDictionary::Register("TestAnotherName", &CreateTestGadget);
  EXPECT_TRUE(qor::IsClassRegistered("TestGadgetByName"));
  EXPECT_FALSE(qor::IsClassRegistered("TestNotRegistered"));
  // The names come back sorted, not in the order of registration, and the extension registered by
  // SetUp is not among them.
  EXPECT_EQ(qor::RegisteredClassNames(), (std::vector<std::string>{"TestAnotherName", "TestGadgetByName"}));

  // CreateByName passes the creation reference to its caller, so adopting leaves the count at 1.
  // IsA then answers the class's own name, not the name it was registered under.
  QORBaseUnknown_var made = QORBaseUnknown_var::Adopt(qor::CreateByName("TestGadgetByName"));
  ASSERT_TRUE(made);
  EXPECT_STREQ(made->IsA(), "TestGadget");
  EXPECT_EQ(made->GetRefCount(), 1u);
  EXPECT_EQ(qor::CreateByName("TestNotRegistered"), nullptr);
  EXPECT_EQ(qor::CreateByName(nullptr), nullptr);
}

} // namespace
