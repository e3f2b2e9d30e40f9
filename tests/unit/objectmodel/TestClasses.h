// Small classes of the object model tests: an interface, implementation classes and an extension.
#pragma once

#include "Framework/QORDictionary.h"

#include <string>

/// An interface that no test class implements itself: only the greeter extension provides it.
class ITestGreeter : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(ITestGreeter)

  virtual std::string Greet() = 0;
};

/// An interface that the parts implement themselves.
class ITestNamed : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(ITestNamed)

  virtual std::string Name() = 0;
};

/// An implementation class; counts how many of its objects are alive.
class TestPart : public ITestNamed {
  QOR_DECLARE_CLASS(TestPart)

  TestPart() { ++alive; }
  std::string Name() override { return "part"; }
  static inline int alive = 0;

protected:
  ~TestPart() override { --alive; }
};

/// Derived from TestPart: counts as TestPart through its meta-class chain.
class TestPartVariant : public TestPart {
  QOR_DECLARE_CLASS(TestPartVariant)
};

/// Unrelated to TestPart; the greeter extends it once SetExtensionOf adds it.
class TestGadget : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(TestGadget)
};

/// Unrelated to TestPart; declared to count as the implementation type "TestFastener".
class TestBolt : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(TestBolt)
};

/// The greeter extension, registered for the type "TestPart". Records what its object was while it
/// was being created.
class TestGreeterExtension : public ITestGreeter, public QORExtension {
  QOR_DECLARE_CLASS(TestGreeterExtension)

  TestGreeterExtension();
  std::string Greet() override { return "hello"; }

  static inline int alive = 0;
  static inline std::string implAtCreation;

protected:
  ~TestGreeterExtension() override { --alive; }
};

/// The extension creator and entry, as a module writes them.
QORBaseUnknown* CreateTestGreeterExtension();
void* CreateBOAITestGreeterTestGreeterExtension(QORBaseUnknown* object, QORBaseUnknown* secondObject);
