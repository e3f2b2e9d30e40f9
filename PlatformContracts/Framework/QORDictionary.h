// The class dictionary: extensions of implementation types, classes created by name, and the
// modules that register both when they are loaded.
#pragma once

#include "Framework/QORBaseUnknown.h"

/// Creates a class by name; the caller owns the new object (null when allocation fails).
using QORClassFactory = QORBaseUnknown* (*)();
/// An exported extension entry ("CreateBOA..."): gives the interface pointer of a new extension
/// bound to `object`, with a reference owned by the caller.
using QORExtensionEntry = void* (*)(QORBaseUnknown* object, QORBaseUnknown* secondObject);
/// Makes a new extension object (its creation reference is taken over by ToCreateBOA).
using QORExtensionCreator = QORBaseUnknown* (*)();

class QOR_PLATFORM_API QORFillDictionary {
public:
  /// Makes `entry` the provider of the interface `interfaceMeta` for every type that
  /// `extensionMeta` extends (its creation type and those added with SetExtensionOf, read when the
  /// dictionary is asked, so types added later count too). Registering the same extension for the
  /// same interface again replaces its entry; a null argument is reported and ignored.
  static void Register(QORMetaClass* extensionMeta, QORMetaClass* interfaceMeta, QORExtensionEntry entry,
                       void* reserved, int flags);
  /// Makes `factory` the creator of the class `className` (a later registration of the name
  /// replaces it; a null argument is reported and ignored).
  static void Register(const char* className, QORClassFactory factory);
};

/// Creates the extension with `creator`, binds it to `object` for the rest of its life and answers
/// its interface `iid` with a new reference (null when the extension lacks it). While `creator`
/// runs, GetImpl of the new extension already gives `object`. When `object` has its extension for
/// `extensionMeta` already, that one answers and `creator` is not called. A creator that makes no
/// QORExtension is reported, its object released, and null answered.
QOR_PLATFORM_API void* ToCreateBOA(QORBaseUnknown* object, QORBaseUnknown* secondObject, QORMetaClass* extensionMeta,
                                   const QORIID& iid, QORExtensionCreator creator);

/// Base of extension objects. An extension lives exactly as long as the object it extends: its
/// references are the extended object's, and queries it cannot answer go to that object.
class QOR_PLATFORM_API QORExtension : public virtual QORBaseUnknown {
public:
  QORExtension();
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT QueryInterface(const QORIID& iid, void** out) override;
  /// The extended object (the extension itself while unbound).
  QORBaseUnknown* GetImpl(int mode = 0) override;

protected:
  ~QORExtension() override;

private:
  friend class QORObjectModelInternals;
  QORBaseUnknown* _extended = nullptr;
};

/// What a module's registration function returns: the module object.
class QOROMModule;
using QORRegistrationFunction = QOROMModule* (*)();

/// The two bounds of a module's registration table, which lies in the data section
/// QOR_REGISTRATION_SECTION of the module's library (its first entry is null).
struct QOROMModuleInfo {
  const char* name;
  const QORRegistrationFunction* tableBegin;
  const QORRegistrationFunction* tableEnd;
};

#define QOR_REGISTRATION_SECTION "qor_registration"

/// A loaded module. Built at the module's static initialisation; the platform's module loader then
/// calls each non-null entry of its table once.
class QOR_PLATFORM_API QOROMModule {
public:
  explicit QOROMModule(const QOROMModuleInfo& info);
  ~QOROMModule();
  QOROMModule(const QOROMModule&) = delete;
  QOROMModule& operator=(const QOROMModule&) = delete;

  const char* GetName() const { return _info.name; }
  const QOROMModuleInfo& GetInfo() const { return _info; }

private:
  QOROMModuleInfo _info;
};
