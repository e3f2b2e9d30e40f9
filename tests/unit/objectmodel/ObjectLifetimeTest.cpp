// Reference counts, counted handles, weak references and the live-object account.
#include "TestClasses.h"

#include "Framework/QORDiagnostics.h"
#include "Platform/ClassDictionary.h"
#include "Platform/Facts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Takes and drops references by hand, through handles and through weak references, and checks when
// objects die. An object starts with one creation reference, which Adopt takes over without adding
// another, so a handle from NewPart stands for a count of 1. GetRefCount shows who holds an
// object, TestPart::alive whether it was destroyed, and the live-object account what the process
// still holds apart from permanent objects.
QORHandle<TestPart> NewPart() {
  return QORHandle<TestPart>::Adopt(new TestPart());
}

/// Takes and drops references on itself while it is destroyed, as a destructor that builds a
/// handle on `this` does.
class SelfReferencingPart : public TestPart {
protected:
  ~SelfReferencingPart() override {
    // The count has already reached zero here. This handle raises it and lets it fall back, which
    // must not start a second deletion.
    QORBaseUnknown_var self(static_cast<QORBaseUnknown*>(this));
    QORBaseUnknown_WR weak(this);
    destroyedWeakAnswer = weak.Get().get();
  }

public:
  // Starts as a non-null marker that is only compared, never followed, so a null afterwards proves
  // that the destructor ran and its weak reference gave nothing.
  static inline QORBaseUnknown* destroyedWeakAnswer = reinterpret_cast<QORBaseUnknown*>(1);
};

TEST(ObjectLifetime, LastReleaseDeletesOnceEvenWhenTheDestructorCountsItself) {
  const int before = TestPart::alive;
  auto* part = new SelfReferencingPart(); // released below
  EXPECT_EQ(part->Release(), 0u);
  EXPECT_EQ(TestPart::alive, before);
  EXPECT_EQ(SelfReferencingPart::destroyedWeakAnswer, nullptr) << "a dying object resolved a weak reference";
}

TEST(ObjectLifetime, ReferencesTakenAndDroppedOnSeveralThreadsAtOnceBalance) {
  // A product loads off the window's thread while the window reads the types both share.
  QORHandle<TestPart> shared = NewPart();
  constexpr int kThreads = 4;
  // Four threads make 800,000 pairs in all. If the count were not atomic, updates would be lost
  // and it would rarely end at 1.
  constexpr int kPairs = 200'000;
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    // Captured by reference, so the threads work through one handle and add no references of their
    // own; the joins below keep it alive long enough.
    threads.emplace_back([&shared] {
      for (int pair = 0; pair < kPairs; ++pair) {
        shared->AddRef();
        shared->Release();
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(shared->GetRefCount(), 1u);
}

TEST(CountedHandle, ConvertsByQueryingAndIsNullWhenTheInterfaceIsMissing) {
  QORHandle<TestPart> part = NewPart();
  // The conversion queries for the interface, and a successful query adds a reference to the same
  // object.
  QORHandle<ITestNamed> named(part);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->Name(), "part");
  EXPECT_EQ(part->GetRefCount(), 2u);

  QORHandle<ITestGreeter> greeter(part); // no extension registered
  EXPECT_FALSE(greeter);
  QORHandle<TestGadget> gadget(named.get());
  EXPECT_FALSE(gadget);
  // The two failed conversions must leave no reference behind, so the count is still part and
  // named.
  EXPECT_EQ(part->GetRefCount(), 2u);

  named = nullptr;
  EXPECT_EQ(part->GetRefCount(), 1u);
}

TEST(CountedHandle, CallThroughNullHandleRaisesAnErrorNamingTheHandleType) {
  // Left empty on purpose. The error raised names the handle type as QORError_var, not as the
  // template it is written with here.
  QORHandle<QORError> error;
  try {
    (void)error->GetKey();
    FAIL() << "no error raised";
  } catch (const QORNullHandleError& raised) {
    EXPECT_NE(std::string(raised.what()).find("QORError_var"), std::string::npos) << raised.what();
    EXPECT_EQ(raised.Operation(), raised.what());
  }
}

TEST(CountedHandle, AdoptTakesTheCreationReferenceAndDetachGivesItBack) {
  auto* raw = new TestPart(); // adopted just below
  QORHandle<TestPart> adopted = QORHandle<TestPart>::Adopt(raw);
  EXPECT_EQ(raw->GetRefCount(), 1u);
  QORHandle<TestPart> copy = adopted;
  EXPECT_EQ(raw->GetRefCount(), 2u);
  // Detaching empties the handle without releasing, so the count stays at 2 and the raw pointer
  // now owes the release below.
  TestPart* detached = copy.detach();
  EXPECT_FALSE(copy);
  EXPECT_EQ(raw->GetRefCount(), 2u);
  detached->Release();
  EXPECT_EQ(raw->GetRefCount(), 1u);
}

TEST(WeakReference, ResolvesWhileTheObjectLivesAndIsGoneAfter) {
  QORBaseUnknown_WR weak;
  EXPECT_FALSE(weak.IsSet());
  EXPECT_EQ(weak.Get(), nullptr);
  {
    QORHandle<TestPart> part = NewPart();
    weak = part.get();
    QORBaseUnknown_WR copy = weak;
    // Get answers a counted handle, which keeps the object alive while it is used. The two weak
    // references count nothing, so the 2 comes from part and held.
    QORBaseUnknown_var held = copy.Get();
    EXPECT_EQ(held.get(), part.get());
    EXPECT_EQ(part->GetRefCount(), 2u);
    EXPECT_FALSE(weak.IsGone());
  }
  // A reference whose object has died still counts as set; IsGone is what tells it from one that
  // never had an object.
  EXPECT_TRUE(weak.IsSet());
  EXPECT_TRUE(weak.IsGone());
  EXPECT_EQ(weak.Get(), nullptr);
}

TEST(WeakReference, ReassignedReferenceFollowsTheNewObjectOnly) {
  QORHandle<TestPart> first = NewPart();
  QORHandle<TestPart> second = NewPart();
  QORBaseUnknown_WR weak(first.get());
  weak = second.get();
  // The first object dies after the reference has moved on, and its end must not mark the
  // reference as gone.
  first.reset();
  EXPECT_EQ(weak.Get().get(), second.get());
  weak = nullptr;
  EXPECT_FALSE(weak.IsSet());
}

TEST(LiveObjectAccount, CountsObjectsAliveAndLeavesPermanentOnesOut) {
  // The checks compare with this starting value, because other objects may already be alive in the
  // process.
  const std::size_t before = QORLiveObjectCount();
  QORHandle<TestPart> part = NewPart();
  QORHandle<TestGadget> gadget = QORHandle<TestGadget>::Adopt(new TestGadget());
  EXPECT_EQ(QORLiveObjectCount(), before + 2);
  std::vector<std::string> classes = QORLiveObjectClasses();
  EXPECT_TRUE(std::is_sorted(classes.begin(), classes.end()));
  EXPECT_EQ(std::count(classes.begin(), classes.end(), "TestGadget"), 1);

  // The gadget leaves the account at once, though it is still alive and held.
  QORMarkPermanent(gadget.get());
  EXPECT_EQ(QORLiveObjectCount(), before + 1);
  classes = QORLiveObjectClasses();
  EXPECT_EQ(std::count(classes.begin(), classes.end(), "TestGadget"), 0);

  part.reset();
  gadget.reset();
  // The account went from two above the start to one above when the gadget was marked. Only the
  // part's end lowers it further; subtracting the gadget a second time would end one below the
  // start.
  EXPECT_EQ(QORLiveObjectCount(), before);
}

} // namespace
