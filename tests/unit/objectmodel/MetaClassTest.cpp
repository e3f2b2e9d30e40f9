// Meta-classes: one per name whatever the threads, base chains, lookup by name, extended types.
#include "TestClasses.h"

#include "ObjectModel/QORClassDefinition.h"
#include "Platform/Facts.h"

#include <gtest/gtest.h>

#include <barrier>
#include <set>
#include <thread>

namespace {

/// Defined here and asked for by no code: only FindMetaObject can bring its meta-class about.
class TestNeverAsked : public TestPart {
  QOR_DECLARE_CLASS(TestNeverAsked)
};

} // namespace

// Stands outside the unnamed namespace but can still name the class, since members of an unnamed
// namespace are visible in the scope around it. The base given here is what GetBaseMetaClass leads
// to.
QOR_DEFINE_CLASS(TestNeverAsked, TestPart, QORClassKindImplementation)

namespace {

TEST(MetaClass, ThreadsAskingFirstAtOnceGetTheSameOne) {
  constexpr int kThreads = 16;
  // Holds every thread until the sixteenth arrives, so that the first requests for the name
  // overlap as far as possible.
  std::barrier start(kThreads);
  // Sized beforehand so that each thread writes a slot of its own; growing the vector from the
  // threads would be a data race.
  std::vector<QORMetaClass*> answers(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int index = 0; index < kThreads; ++index) {
    // The index is captured by value because the loop goes on changing it; the rest is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, index] {
      start.arrive_and_wait();
      // Each caller passes its index as both kind and size. If thread 5 wins, both must read 5; a
      // mix such as 5 and 7 would mean that two callers had filled in one description.
      answers[static_cast<std::size_t>(index)] =
          RetrieveMetaObject("TestRacedClass", index, nullptr, "QORNull", "Tests", static_cast<std::size_t>(index));
    });
  }
  for (std::thread& thread : threads)
    thread.join();

  std::set<QORMetaClass*> distinct(answers.begin(), answers.end());
  ASSERT_EQ(distinct.size(), 1u);
  QORMetaClass* meta = *distinct.begin();
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(FindMetaObject("TestRacedClass"), meta);
  // Whoever came first fixed the description; later callers' arguments are ignored.
  EXPECT_EQ(meta->GetClassSize(), static_cast<std::size_t>(meta->GetClassKind()));
}

TEST(MetaClass, KeepsItsDescriptionAndAnswersKindsAlongTheBaseChain) {
  QORMetaClass* variant = TestPartVariant::MetaObject();
  EXPECT_STREQ(variant->GetClassName(), "TestPartVariant");
  EXPECT_EQ(variant->GetBaseMetaClass(), TestPart::MetaObject());
  EXPECT_EQ(variant->GetClassKind(), QORClassKindImplementation);
  EXPECT_STREQ(variant->GetFramework(), QORPlatformFramework);
  EXPECT_EQ(variant->GetClassSize(), sizeof(TestPartVariant));
  EXPECT_TRUE(variant->IsAKindOf("TestPartVariant"));
  EXPECT_TRUE(variant->IsAKindOf("TestPart"));
  // The chain passes through the interface that TestPart is based on and ends at the root class.
  EXPECT_TRUE(variant->IsAKindOf("ITestNamed"));
  EXPECT_TRUE(variant->IsAKindOf("QORBaseUnknown"));
  EXPECT_FALSE(variant->IsAKindOf("TestGadget"));
  EXPECT_FALSE(variant->IsAKindOf(nullptr));
  // Kinds are answered upwards only: a base is not a kind of its derived class.
  EXPECT_FALSE(TestPart::MetaObject()->IsAKindOf("TestPartVariant"));
}

TEST(MetaClass, FindCreatesDefinedClassesAndPlatformTypesOnDemandAndNothingElse) {
  QORMetaClass* neverAsked = FindMetaObject("TestNeverAsked");
  ASSERT_NE(neverAsked, nullptr);
  EXPECT_EQ(neverAsked, TestNeverAsked::MetaObject());
  EXPECT_EQ(neverAsked->GetBaseMetaClass(), TestPart::MetaObject());

  // "QORNull" and "QORNULL" differ only in case and must stay two types, each keeping its
  // spelling. The second find has to answer the same object, not make another.
  for (const char* type : {"QORNull", "QORNULL", "Reorder_PlmParameter"}) {
    QORMetaClass* meta = FindMetaObject(type);
    ASSERT_NE(meta, nullptr) << type;
    EXPECT_STREQ(meta->GetClassName(), type);
    EXPECT_EQ(FindMetaObject(type), meta);
  }
  EXPECT_EQ(FindMetaObject("TestNoSuchClass"), nullptr);
  EXPECT_EQ(FindMetaObject(nullptr), nullptr);
}

TEST(MetaClass, ExtendedTypesStartWithTheCreationTypeAndIgnoreRepeats) {
  // Uses a name of its own, because the first request fixes a meta-class's description. The fourth
  // argument is the creation type and heads the list of extended types.
  QORMetaClass* extension =
      RetrieveMetaObject("TestMultiTypeExtension", 4, ITestGreeter::MetaObject(), "TestFirstType", "Tests", 0);
  extension->SetExtensionOf(TestGadget::MetaObject());
  extension->SetExtensionOf("TestSecondType");
  // A repeat is ignored whether it names the creation type or a type added earlier, by name or by
  // meta-class, so the list keeps the order of first mention.
  extension->SetExtensionOf("TestFirstType");
  extension->SetExtensionOf(TestGadget::MetaObject());
  EXPECT_EQ(extension->GetExtendedTypes(), (std::vector<std::string>{"TestFirstType", "TestGadget", "TestSecondType"}));
}

TEST(MetaClass, ExtendingNothingIsReportedAndChangesNothing) {
  QORMetaClass* extension = RetrieveMetaObject("TestExtensionOfNothing", 2, nullptr, "TestFirstType", "Tests", 0);
  // The facts are not cleared here, so only those added after this count are examined.
  const std::size_t facts = qor::FactCount();
  // The cast picks the overload, since a bare nullptr would fit the one taking a name as well.
  extension->SetExtensionOf(static_cast<QORMetaClass*>(nullptr));
  extension->SetExtensionOf("");
  EXPECT_EQ(extension->GetExtendedTypes(), std::vector<std::string>{"TestFirstType"});
  std::vector<qor::Fact> reported = qor::FactsSince(facts);
  // One report for each of the two calls.
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0].kind, qor::FactKind::CheckFailure);
}

} // namespace
