// Platform-private: macros that define declared class and interface identities, and object model hooks.
//
// A platform .cpp defines what QOR_DECLARE_CLASS / QOR_DECLARE_IDENTITY declared with the macros below;
// the functions are the object model services that other platform areas build on.
#pragma once

#include "Framework/QORBaseUnknown.h"

/// Class kinds the platform gives its meta-classes. Modules pass their own values (1, 2, 4); the
/// object model stores the kind and never branches on it.
inline constexpr int QORClassKindType = 0;           // a type name without a class (placeholders)
inline constexpr int QORClassKindImplementation = 1; // a class whose objects are created
inline constexpr int QORClassKindExtension = 2;      // an extension of implementation types
inline constexpr int QORClassKindInterface = 3;      // an interface
inline constexpr int QORClassKindCodeExtension = 4;  // an extension adding behaviour only

/// The framework name of the platform's own meta-classes.
inline constexpr const char* QORPlatformFramework = "ZundrelPlatform";

/// The placeholder type of meta-classes that extend nothing.
inline constexpr const char* QORNullType = "QORNull";

namespace qor::objectmodel {

/// RetrieveMetaObject for a platform class (framework QORPlatformFramework), under the guard.
QOR_PLATFORM_API QORMetaClass* DefineMetaClass(const char* className, int classKind, QORMetaClass* base,
                                               const char* type, std::size_t size);

/// Makes FindMetaObject(className) able to create the meta-class on demand through `metaObject`
/// before anybody asked for it. Called by the macros below at static initialisation; answers true.
QOR_PLATFORM_API bool KnowMetaClass(const char* className, QORMetaClass* (*metaObject)());

/// Registers `hook`, called by qor::ResetClassDictionary after the dictionary is emptied (for caches
/// that other areas keep beside it). A hook registered twice is called once.
QOR_PLATFORM_API void AddDictionaryResetHook(void (*hook)());

} // namespace qor::objectmodel

/// Objects of `className` (and of classes derived from it) also count as `typeName` when an
/// extension is looked up for them: an extension registered for `typeName` answers for them. The
/// declaration survives ResetClassDictionary (it is a fact about the class, not a registration),
/// and FindMetaObject(typeName) afterwards finds a type meta-class. Null or empty names are ignored.
QOR_PLATFORM_API void QORDeclareImplementationType(const char* className, const char* typeName);

/// Defines `Class::MetaObject()`: the meta-class named #Class, created once (under the object model's
/// guard) with the given kind, `Base::MetaObject()` as base, `type` as its type and the class size.
/// FindMetaObject(#Class) can create it on demand too.
#define QOR_DEFINE_META_OBJECT(Class, Base, kind, type)                                                                \
  QORMetaClass* Class::MetaObject() {                                                                                  \
    static QORMetaClass* const meta =                                                                                  \
        qor::objectmodel::DefineMetaClass(#Class, kind, Base::MetaObject(), type, sizeof(Class));                      \
    return meta;                                                                                                       \
  }                                                                                                                    \
  [[maybe_unused]] static const bool qorKnownMetaClass_##Class =                                                       \
      qor::objectmodel::KnowMetaClass(#Class, &Class::MetaObject);

/// The identity of an interface declared with QOR_DECLARE_IDENTITY, e.g.
/// `QOR_DEFINE_INTERFACE(QORIEdit, QORBaseUnknown)`.
#define QOR_DEFINE_INTERFACE(Interface, Base)                                                                          \
  QOR_DEFINE_META_OBJECT(Interface, Base, QORClassKindInterface, QORNullType)

/// The identity of a class declared with QOR_DECLARE_CLASS: MetaObject, GetMetaObject, IsA (the
/// class name) and IsAKindOf (along the meta-class's base chain), e.g.
/// `QOR_DEFINE_CLASS(QORVidCtl, QORVidWidget, QORClassKindImplementation)`.
#define QOR_DEFINE_CLASS(Class, Base, kind) QOR_DEFINE_CLASS_OF_TYPE(Class, Base, kind, QORNullType)

/// The same for an extension class: `extendedType` is the implementation type it extends (further
/// types can be added with SetExtensionOf on its meta-class).
#define QOR_DEFINE_CLASS_OF_TYPE(Class, Base, kind, extendedType)                                                      \
  QOR_DEFINE_META_OBJECT(Class, Base, kind, extendedType)                                                              \
  QORMetaClass* Class::GetMetaObject() const {                                                                         \
    return Class::MetaObject();                                                                                        \
  }                                                                                                                    \
  const char* Class::IsA() const {                                                                                     \
    return #Class;                                                                                                     \
  }                                                                                                                    \
  int Class::IsAKindOf(const char* name) const {                                                                       \
    return Class::MetaObject()->IsAKindOf(name);                                                                       \
  }
