// The typed conformance suite that every platform object class passes.
//
// It checks QueryInterface identity, balanced reference counts, the object gone at its last release
// and weak references cleared.
//
// Use: a maker per class, with `using Class = ...;` and `static QORBaseUnknown* Make();` answering a
// new object whose creation reference goes to the caller, then
//   using MyMakers = ::testing::Types<MyWidgetMaker, MyCommandMaker>;
//   INSTANTIATE_TYPED_TEST_SUITE_P(MyArea, ObjectConformance, MyMakers);
#pragma once

#include "Framework/QORBaseUnknown.h"

#include <gtest/gtest.h>

template <class Maker> class ObjectConformance : public ::testing::Test {
protected:
  /// A new object held by a handle that adopted its creation reference.
  static QORBaseUnknown_var MakeHeld() {
    QORBaseUnknown* made = Maker::Make();
    EXPECT_NE(made, nullptr) << Maker::Class::ClassName();
    return QORBaseUnknown_var::Adopt(made);
  }
  static QORBaseUnknown* Query(QORBaseUnknown* object, const QORIID& iid) {
    void* out = nullptr;
    if (FAILED(object->QueryInterface(iid, &out))) return nullptr;
    return static_cast<QORBaseUnknown*>(out);
  }
};

TYPED_TEST_SUITE_P(ObjectConformance);

TYPED_TEST_P(ObjectConformance, StartsWithOneReferenceAndDiesAtTheLastRelease) {
  const std::size_t before = QORLiveObjectCount();
  QORBaseUnknown* object = TypeParam::Make();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetRefCount(), 1u);
  EXPECT_GT(QORLiveObjectCount(), before);
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(QORLiveObjectCount(), before) << "left alive after the last release";
}

TYPED_TEST_P(ObjectConformance, QueryInterfaceKeepsTheIdentityAndBalancesCounts) {
  QORBaseUnknown_var object = this->MakeHeld();
  ASSERT_TRUE(object);
  QORBaseUnknown* impl = object->GetImpl();
  ASSERT_EQ(impl, object.get()) << "an implementation object is its own implementation";

  using Class = typename TypeParam::Class;
  void* out = nullptr;
  ASSERT_EQ(object->QueryInterface(Class::IID(), &out), S_OK);
  auto* asClass = static_cast<Class*>(out);
  ASSERT_NE(asClass, nullptr);
  EXPECT_EQ(object->GetRefCount(), 2u);

  QORBaseUnknown* root = this->Query(asClass, QORBaseUnknown::IID());
  EXPECT_EQ(root, impl) << "querying back from the class gives another object";
  if (root) root->Release();
  asClass->Release();
  EXPECT_EQ(object->GetRefCount(), 1u);

  const QORIID unknown{"ObjectConformanceNoSuchInterface", nullptr};
  out = reinterpret_cast<void*>(object.get());
  EXPECT_EQ(object->QueryInterface(unknown, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(object->GetRefCount(), 1u);
}

TYPED_TEST_P(ObjectConformance, AnswersItsClassThroughItsMetaClass) {
  QORBaseUnknown_var object = this->MakeHeld();
  ASSERT_TRUE(object);
  const char* className = TypeParam::Class::ClassName();
  EXPECT_STREQ(object->IsA(), className);
  ASSERT_NE(object->GetMetaObject(), nullptr);
  EXPECT_STREQ(object->GetMetaObject()->GetClassName(), className);
  EXPECT_EQ(object->GetMetaObject(), TypeParam::Class::MetaObject());
  EXPECT_TRUE(object->IsAKindOf(className));
  EXPECT_TRUE(object->IsAKindOf("QORBaseUnknown"));
  EXPECT_FALSE(object->IsAKindOf("ObjectConformanceNoSuchClass"));
}

TYPED_TEST_P(ObjectConformance, WeakReferencesAreClearedWhenTheObjectDies) {
  QORBaseUnknown_var object = this->MakeHeld();
  ASSERT_TRUE(object);
  QORBaseUnknown_WR weak(object.get());
  EXPECT_EQ(weak.Get().get(), object.get());
  EXPECT_EQ(object->GetRefCount(), 1u) << "resolving a weak reference left a count behind";
  object.reset();
  EXPECT_TRUE(weak.IsGone());
  EXPECT_EQ(weak.Get(), nullptr);
}

REGISTER_TYPED_TEST_SUITE_P(ObjectConformance, StartsWithOneReferenceAndDiesAtTheLastRelease,
                            QueryInterfaceKeepsTheIdentityAndBalancesCounts, AnswersItsClassThroughItsMetaClass,
                            WeakReferencesAreClearedWhenTheObjectDies);
