// Internal to the object model: per-object extras, privileged access and process-lived registries.
#pragma once

#include "Framework/QORBaseUnknown.h"
#include "Framework/QORDiagnostics.h"
#include "Framework/QORDictionary.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace qor {
struct SingleUseParts;
}

/// What an object carries beside its count, made on first need: the anchor its weak references
/// share and the extensions made for it (one per extension meta-class, owned by the object).
struct QORObjectExtras {
  std::shared_ptr<QORWeakAnchor> anchor;
  std::vector<std::pair<QORMetaClass*, QORBaseUnknown*>> extensions;
  /// The factory name the object was created under by name ("" when it was not).
  std::string createdUnder;
};

/// The object model's privileged access to objects and extensions.
class QORObjectModelInternals {
public:
  /// The reference count an object holds while it is being destroyed: AddRef/Release pairs made by
  /// destructors never bring it back to zero, and weak references no longer resolve.
  static constexpr ULONG kDestroying = 0x40000000u;

  static QORObjectExtras& Extras(QORBaseUnknown& object);
  static QORObjectExtras* ExtrasIfAny(const QORBaseUnknown& object) { return object._extras; }
  static ULONG References(const QORBaseUnknown& object) { return object._references.load(std::memory_order_acquire); }
  static bool IsDestroying(const QORBaseUnknown& object) { return References(object) >= kDestroying; }

  /// Clears the weak anchor and deletes the object's extensions (the object is still whole).
  static void DetachDependents(QORBaseUnknown& object);
  /// Deletes an object whose destructor is protected.
  static void Destroy(QORBaseUnknown* object) { delete object; }

  /// The extension of `object` made for `extensionMeta`, or null.
  static QORBaseUnknown* CachedExtension(const QORBaseUnknown& object, const QORMetaClass* extensionMeta);
  /// Binds `extension` to `object` and hands it to the object, which deletes it when it dies.
  static void AdoptExtension(QORBaseUnknown& object, QORMetaClass* extensionMeta, QORExtension* extension);
  static QORBaseUnknown* ExtendedObject(const QORExtension& extension) { return extension._extended; }
  /// Binds `extension` to `object` without handing it over: whoever made it keeps it.
  static void BindExtension(QORBaseUnknown& object, QORExtension& extension) { extension._extended = &object; }

  /// A new extension of `object` for `iid`, which the object does not keep (see
  /// qor::SingleUseExtension); nothing when no registered extension gives `iid` for its types.
  static qor::SingleUseParts MakeSingleUseExtension(QORBaseUnknown& object, const QORIID& iid);
  /// Destroys a single-use extension, then releases the reference on its object that came with it.
  static void DestroySingleUseExtension(QORBaseUnknown* extension);

  /// The object that a QORExtension built now on this thread binds to (set by ToCreateBOA); the
  /// first extension built takes it, later ones are built unbound.
  static QORBaseUnknown* TakeObjectBeingExtended();
  static void SetObjectBeingExtended(QORBaseUnknown* object);
  static QORBaseUnknown* ObjectBeingExtended();

  /// The dictionary's answer for an interface the object does not implement itself; with
  /// `onlyExtension`, only that extension's answer (another module may offer the same interface on
  /// the same type through an extension of its own).
  static HRESULT QueryExtension(QORBaseUnknown& object, const QORIID& iid, void** out,
                                const QORMetaClass* onlyExtension = nullptr);
};

namespace qor::objectmodel {

/// A registry that lives for the whole process: made on first use, never destroyed, so that objects
/// dying during static destruction still find it.
template <class T> T& ProcessLived() {
  alignas(T) static unsigned char storage[sizeof(T)];
  static T* const instance = ::new (static_cast<void*>(storage)) T();
  return *instance;
}

/// Marks or unmarks an object (and the extensions it has) as permanent in the live-object account.
void SetPermanent(QORBaseUnknown* object, bool permanent);
bool IsPermanent(const QORBaseUnknown* object);

/// The implementation types an object counts as for extension lookup: its meta-class chain (most
/// derived first) and the types declared for those classes.
std::vector<std::string> ImplementationTypes(const QORBaseUnknown& object);

/// How many errors QORError::GetReturn has recorded in the process: a mark for ErrorsRecordedSince.
std::uint64_t RecordedErrorCount();
/// The errors recorded at or after `mark` that are still kept, oldest first.
std::vector<QORHandle<QORError>> ErrorsRecordedSince(std::uint64_t mark);

/// Makes FindMetaObject(typeName) create a type meta-class for a name that is no class.
void KnowTypeName(const char* typeName);

/// Forgets which modules have registered (ResetClassDictionary), so that loading one again walks
/// its table again.
void ForgetRegisteredModules();

/// The module whose registration table is being walked on this thread (its file's name), empty
/// outside a walk: what the class dictionary names as a registration's owner.
const std::string& RegisteringModule();
/// The folder of the library of that module (its resources lie there), empty outside a walk.
const std::filesystem::path& RegisteringModuleFolder();

} // namespace qor::objectmodel
