// Meta-classes: one per class name for the process's life, created on first use under the guard.
#include "Framework/QORBaseUnknown.h"

#include "Framework/QORDiagnostics.h"
#include "ObjectModel/ObjectModelInternals.h"
#include "ObjectModel/QORClassDefinition.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace {

// Keeps one meta-class per class name and records which types an extension meta-class extends.
// FindMetaObject looks first among those already created, then for a known MetaObject function to
// call, then among plain type names; new ones are made in RetrieveMetaObject. One recursive mutex,
// held through QORObjectModelGuard, protects the registry and the lists of extended types, so code
// holding it may call functions that take it again.
std::recursive_mutex& GuardMutex() {
  return qor::objectmodel::ProcessLived<std::recursive_mutex>();
}

/// Type names that are no class but that extensions name; FindMetaObject gives them a meta-class.
const char* const kPlatformTypeNames[] = {"QORNull", "QORNULL", "Reorder_PlmParameter"};

struct MetaClasses {
  // Owns the meta-classes. Entries are added but not removed, so the raw pointers handed out stay
  // valid.
  std::map<std::string, std::unique_ptr<QORMetaClass>, std::less<>> created;
  // Functions that create a class's meta-class on demand, for names not yet in `created`.
  std::map<std::string, QORMetaClass* (*)(), std::less<>> known;
  std::set<std::string, std::less<>> typeNames{std::begin(kPlatformTypeNames), std::end(kPlatformTypeNames)};
};

/// Only touched with the guard held.
MetaClasses& Registry() {
  return qor::objectmodel::ProcessLived<MetaClasses>();
}

std::string TextOrEmpty(const char* text) {
  return text ? text : "";
}

} // namespace

QORObjectModelGuard::QORObjectModelGuard() {
  GuardMutex().lock();
}
QORObjectModelGuard::~QORObjectModelGuard() {
  GuardMutex().unlock();
}

QORMetaClass::QORMetaClass(const char* className, int classKind, QORMetaClass* base, const char* type,
                           const char* framework, std::size_t size)
    : _className(TextOrEmpty(className)), _classKind(classKind), _base(base), _type(TextOrEmpty(type)),
      _framework(TextOrEmpty(framework)), _size(size) {}

void QORMetaClass::SetExtensionOf(QORMetaClass* extendedType) {
  if (!extendedType) {
    CheckFailure__("SetExtensionOf with no meta-class", _className.c_str(), __LINE__);
    return;
  }
  SetExtensionOf(extendedType->GetClassName());
}

void QORMetaClass::SetExtensionOf(const char* extendedTypeName) {
  if (!extendedTypeName || !*extendedTypeName) {
    CheckFailure__("SetExtensionOf with no type name", _className.c_str(), __LINE__);
    return;
  }
  // The name alone is what extension lookup compares; the meta-class is made findable when one
  // is known for it.
  FindMetaObject(extendedTypeName);
  // Taken only after FindMetaObject, which may call a MetaObject function that has to run without
  // the guard.
  QORObjectModelGuard guard;
  // GetExtendedTypes already lists `_type` first, so it is not stored a second time.
  if (_type == extendedTypeName) return;
  if (std::find(_furtherTypes.begin(), _furtherTypes.end(), extendedTypeName) != _furtherTypes.end()) return;
  _furtherTypes.emplace_back(extendedTypeName);
}

// Returns a copy made under the guard, so the caller can search it while another thread adds
// types.
std::vector<std::string> QORMetaClass::GetExtendedTypes() const {
  QORObjectModelGuard guard;
  std::vector<std::string> types;
  types.reserve(_furtherTypes.size() + 1);
  types.push_back(_type);
  types.insert(types.end(), _furtherTypes.begin(), _furtherTypes.end());
  return types;
}

int QORMetaClass::IsAKindOf(const char* name) const {
  if (!name) return 0;
  // The walk starts at this class, so a class is a kind of itself; names must match exactly.
  for (const QORMetaClass* meta = this; meta; meta = meta->_base) {
    if (meta->_className == name) return 1;
  }
  return 0;
}

// The first call for a name decides its kind, base, type and size. Later calls get the same
// meta-class back and their other arguments are ignored.
QORMetaClass* RetrieveMetaObject(const char* className, int classKind, QORMetaClass* base, const char* type,
                                 const char* framework, std::size_t size) {
  if (!className || !*className) {
    CheckFailure__("RetrieveMetaObject with no class name", "QORMetaClass", __LINE__);
    return nullptr;
  }
  QORObjectModelGuard guard;
  auto& created = Registry().created;
  auto found = created.find(std::string_view(className));
  if (found != created.end()) return found->second.get();
  auto made = std::make_unique<QORMetaClass>(className, classKind, base, type, framework, size);
  // The raw pointer is read before the move, which leaves `made` empty.
  QORMetaClass* meta = made.get();
  created.emplace(className, std::move(made));
  return meta;
}

QORMetaClass* FindMetaObject(const char* className) {
  if (!className) return nullptr;
  // Copied out under the guard and called after it is released.
  QORMetaClass* (*metaObject)() = nullptr;
  {
    QORObjectModelGuard guard;
    MetaClasses& registry = Registry();
    auto created = registry.created.find(std::string_view(className));
    if (created != registry.created.end()) return created->second.get();
    auto known = registry.known.find(std::string_view(className));
    if (known != registry.known.end()) {
      metaObject = known->second;
    } else if (registry.typeNames.count(std::string_view(className)) != 0) {
      // The guard is taken again inside this call, which works because the mutex is recursive. The
      // name serves as both class name and type, with no base and size 0.
      return RetrieveMetaObject(className, QORClassKindType, nullptr, className, QORPlatformFramework, 0);
    }
  }
  // A class's MetaObject evaluates its base's before taking the guard: call it without the guard.
  return metaObject ? metaObject() : nullptr;
}

namespace qor::objectmodel {

QORMetaClass* DefineMetaClass(const char* className, int classKind, QORMetaClass* base, const char* type,
                              std::size_t size) {
  return RetrieveMetaObject(className, classKind, base, type, QORPlatformFramework, size);
}

bool KnowMetaClass(const char* className, QORMetaClass* (*metaObject)()) {
  if (!className || !metaObject) return false;
  QORObjectModelGuard guard;
  // An existing entry is kept, so the first function known for a name stays; the result is true
  // either way.
  Registry().known.emplace(className, metaObject);
  return true;
}

void KnowTypeName(const char* typeName) {
  if (!typeName || !*typeName) return;
  QORObjectModelGuard guard;
  Registry().typeNames.emplace(typeName);
}

} // namespace qor::objectmodel
