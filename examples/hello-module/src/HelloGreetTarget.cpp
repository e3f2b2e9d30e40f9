// The hello module's extension that says when Greet is offered, and its meta-class.
#include "HelloGreetTarget.h"

HelloGreetTarget::HelloGreetTarget() = default;

HelloGreetTarget::~HelloGreetTarget() = default;

QORMetaClass* HelloGreetTarget::MetaObject() {
  // Kind 4: an extension, of the product's objects.
  static QORMetaClass* const metaClass = RetrieveMetaObject(
      ClassName(), 4, QORIUserCommandTarget::MetaObject(), "PLMProductObject", "HelloModule", sizeof(HelloGreetTarget));
  return metaClass;
}

QORMetaClass* HelloGreetTarget::GetMetaObject() const {
  return MetaObject();
}

const char* HelloGreetTarget::IsA() const {
  return MetaObject()->GetClassName();
}

int HelloGreetTarget::IsAKindOf(const char* name) const {
  return MetaObject()->IsAKindOf(name);
}

bool HelloGreetTarget::AcceptsSelection(QORCSO* selection) {
  // One greeting at a time: several objects selected would leave it unclear whom it is for.
  return selection && selection->GetSize() == 1;
}

void* HelloGreetTarget::CreateBOA(QORBaseUnknown* object, QORBaseUnknown* secondObject) {
  return ToCreateBOA(object, secondObject, MetaObject(), QORIUserCommandTarget::IID(),
                     [] { return static_cast<QORBaseUnknown*>(new HelloGreetTarget()); });
}
