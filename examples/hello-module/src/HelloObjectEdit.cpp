// The hello module's extension on product objects, and its meta-class.
#include "HelloObjectEdit.h"

#include "HelloGreetCmd.h"

HelloObjectEdit::HelloObjectEdit() = default;

HelloObjectEdit::~HelloObjectEdit() = default;

QORMetaClass* HelloObjectEdit::MetaObject() {
  // Kind 4: an extension, of the type given here. Created once, on first use; the platform's
  // RetrieveMetaObject answers the same meta-class to every caller.
  static QORMetaClass* const metaClass = RetrieveMetaObject(ClassName(), 4, QORIEdit::MetaObject(), "PLMProductObject",
                                                            "HelloModule", sizeof(HelloObjectEdit));
  return metaClass;
}

QORMetaClass* HelloObjectEdit::GetMetaObject() const {
  return MetaObject();
}

const char* HelloObjectEdit::IsA() const {
  return MetaObject()->GetClassName();
}

int HelloObjectEdit::IsAKindOf(const char* name) const {
  return MetaObject()->IsAKindOf(name);
}

QORCommand* HelloObjectEdit::Activate(QORPathElement* path) {
  if (!path) return nullptr;
  path->InitToLeafElement();
  QORBaseUnknown* leaf = path->NextFatherElement();
  if (!leaf) return nullptr;
  QORIPLMComponent_var component(leaf);
  const QORUnicodeString name = component ? component->GetDisplayName() : QORUnicodeString();
  // The caller owns the command's creation reference.
  return new HelloGreetCmd(name);
}

void* HelloObjectEdit::CreateBOA(QORBaseUnknown* object, QORBaseUnknown* secondObject) {
  // ToCreateBOA takes over the creation reference of the extension that the creator makes.
  return ToCreateBOA(object, secondObject, MetaObject(), QORIEdit::IID(),
                     [] { return static_cast<QORBaseUnknown*>(new HelloObjectEdit()); });
}
