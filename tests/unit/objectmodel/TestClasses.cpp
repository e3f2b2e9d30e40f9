// Identities of the object model tests' classes, defined as platform areas define theirs.
#include "TestClasses.h"

#include "ObjectModel/QORClassDefinition.h"

// Defines the identities of the test classes and the creation path of the greeter extension. The
// entry function passes ToCreateBOA both objects, the extension's meta-class, the interface's IID
// and a creator function, and the extension's constructor records what it extends.
QOR_DEFINE_INTERFACE(ITestGreeter, QORBaseUnknown)
QOR_DEFINE_INTERFACE(ITestNamed, QORBaseUnknown)
QOR_DEFINE_CLASS(TestPart, ITestNamed, QORClassKindImplementation)
QOR_DEFINE_CLASS(TestPartVariant, TestPart, QORClassKindImplementation)
QOR_DEFINE_CLASS(TestGadget, QORBaseUnknown, QORClassKindImplementation)
QOR_DEFINE_CLASS(TestBolt, QORBaseUnknown, QORClassKindImplementation)
QOR_DEFINE_CLASS_OF_TYPE(TestGreeterExtension, ITestGreeter, QORClassKindExtension, "TestPart")

TestGreeterExtension::TestGreeterExtension() {
  ++alive;
  // The extended object must already be reachable through GetImpl() while this constructor runs.
  implAtCreation = GetImpl()->IsA();
}

QORBaseUnknown* CreateTestGreeterExtension() {
  return new TestGreeterExtension();
} // ToCreateBOA owns it

void* CreateBOAITestGreeterTestGreeterExtension(QORBaseUnknown* object, QORBaseUnknown* secondObject) {
  return ToCreateBOA(object, secondObject, TestGreeterExtension::MetaObject(), ITestGreeter::IID(),
                     &CreateTestGreeterExtension);
}
