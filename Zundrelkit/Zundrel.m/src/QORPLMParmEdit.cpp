// The edit extension of parameter objects, its meta-class and its exported creator.
#include "QORPLMParmEdit.h"

#include "QORPLMParmEditCmd.h"
#include "ZundrelEntryPoints.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {

/// The implementation types the extension is added to once the meta-class exists; the first of
/// the five is the type the meta-class is created with.
constexpr const char* kFurtherExtendedTypes[] = {"PCCMemParameterAggregation", "PCCMemPlmParameter",
                                                 "PCCMemComputedParameter", "PCCMemParameterPort"};

/// The implementation classes whose extensions are traced when the diagnostic switch is on.
bool IsTracedClass(const char* className) {
  return std::strcmp(className, "PCCMemParameterUsage") == 0 ||
         std::strcmp(className, "PCCMemParameterAggregation") == 0;
}

void AddExtendedType(QORMetaClass& metaClass, const char* typeName) {
  // A type whose meta-class the platform has not made yet is added by name, so that the extension
  // covers all five types whatever the order of creation.
  if (QORMetaClass* extended = FindMetaObject(typeName)) {
    metaClass.SetExtensionOf(extended);
    return;
  }
  metaClass.SetExtensionOf(typeName);
}

/// The parameter that a navigation instance stands for, or null when it is missing or no parameter.
QORIPLMParameter_var InstantiatedParameter(QORIPLMNavInstance& instance) {
  QORBaseUnknown_var reference;
  if (FAILED(instance.GetReference(reference))) return nullptr;
  return QORIPLMParameter_var(reference);
}

/// The parameter behind the leaf of `path`, or null.
QORIPLMParameter_var ParameterBehind(QORPathElement* path) {
  if (!path) return nullptr;
  path->InitToLeafElement();
  QORBaseUnknown* leaf = path->NextFatherElement();
  if (!leaf) return nullptr;
  QORIPLMNavInstance_var instance(leaf);
  if (instance) return InstantiatedParameter(*instance);
  return QORIPLMParameter_var(leaf);
}

} // namespace

QORPLMParmEdit::QORPLMParmEdit() = default;

QORPLMParmEdit::~QORPLMParmEdit() = default;

QORMetaClass* QORPLMParmEdit::MetaObject() {
  static std::atomic<QORMetaClass*> metaClass{nullptr};
  if (QORMetaClass* created = metaClass.load(std::memory_order_acquire)) return created;
  QORObjectModelGuard guard;
  if (!metaClass.load(std::memory_order_relaxed)) {
    QORMetaClass* created = RetrieveMetaObject("QORPLMParmEdit", 4, QORIEdit::MetaObject(), "PCCMemParameterUsage",
                                               "Zundrelkit", sizeof(QORPLMParmEdit));
    for (const char* typeName : kFurtherExtendedTypes)
      AddExtendedType(*created, typeName);
    // Published only once complete, so that no caller sees the meta-class with fewer types.
    metaClass.store(created, std::memory_order_release);
  }
  return metaClass.load(std::memory_order_relaxed);
}

QORMetaClass* QORPLMParmEdit::GetMetaObject() const {
  return MetaObject();
}

const char* QORPLMParmEdit::IsA() const {
  return MetaObject()->GetClassName();
}

int QORPLMParmEdit::IsAKindOf(const char* name) const {
  return MetaObject()->IsAKindOf(name);
}

QORCommand* QORPLMParmEdit::Activate(QORPathElement* path) {
  QORIPLMParameter_var parameter = ParameterBehind(path);
  if (!parameter) return nullptr;
  // The caller owns the command's creation reference.
  return new QORPLMParmEditCmd(parameter, QORIParmPublisher_var());
}

QORBaseUnknown* QORPLMParmEdit::CreateEditExtension() {
  // ToCreateBOA takes over the creation reference.
  QORPLMParmEdit* extension = new QORPLMParmEdit();
  if (!QORPLMParameterUtilities::DisplayBO()) return extension;
  QORBaseUnknown* implementation = extension->GetImpl();
  if (!implementation) return extension;
  const char* className = implementation->IsA();
  if (className && IsTracedClass(className)) QORSysLogAbend((std::string("QORPLMParmEdit on ") + className).c_str());
  return extension;
}

void* CreateBOAQORIEditQORPLMParmEdit(QORBaseUnknown* object, QORBaseUnknown* secondObject) {
  return ToCreateBOA(object, secondObject, QORPLMParmEdit::MetaObject(), QORIEdit::IID(),
                     &QORPLMParmEdit::CreateEditExtension);
}
