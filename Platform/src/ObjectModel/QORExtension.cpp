// Extensions: objects that add interfaces to another object and share its life and its count.
#include "Framework/QORDictionary.h"

#include "ObjectModel/ObjectModelInternals.h"

#include <algorithm>

namespace {

/// The object that the next extension built on this thread binds to.
thread_local QORBaseUnknown* objectBeingExtended = nullptr;

} // namespace

// Reads and clears the slot in one step, so only the first extension built after it is set binds
// to the object; a helper extension built later by the same creator starts unbound.
QORBaseUnknown* QORObjectModelInternals::TakeObjectBeingExtended() {
  return std::exchange(objectBeingExtended, nullptr);
}

void QORObjectModelInternals::SetObjectBeingExtended(QORBaseUnknown* object) {
  objectBeingExtended = object;
}

QORBaseUnknown* QORObjectModelInternals::ObjectBeingExtended() {
  return objectBeingExtended;
}

QORBaseUnknown* QORObjectModelInternals::CachedExtension(const QORBaseUnknown& object,
                                                         const QORMetaClass* extensionMeta) {
  const QORObjectExtras* extras = object._extras;
  if (!extras) return nullptr;
  auto found = std::find_if(extras->extensions.begin(), extras->extensions.end(),
                            [extensionMeta](const auto& entry) { return entry.first == extensionMeta; });
  // The pointer comes without a new reference; InterfaceOf adds one when it hands out an
  // interface.
  return found == extras->extensions.end() ? nullptr : found->second;
}

void QORObjectModelInternals::AdoptExtension(QORBaseUnknown& object, QORMetaClass* extensionMeta,
                                             QORExtension* extension) {
  // Set before anyone else uses the extension, so that later references count on the object. The
  // creation reference passes to the object's list without another AddRef.
  extension->_extended = &object;
  Extras(object).extensions.emplace_back(extensionMeta, extension);
  // A permanent object's extension is marked permanent too.
  if (qor::objectmodel::IsPermanent(&object)) qor::objectmodel::SetPermanent(extension, true);
}

QORExtension::QORExtension() : _extended(QORObjectModelInternals::TakeObjectBeingExtended()) {}

QORExtension::~QORExtension() = default;

// While bound, references go to the extended object and the extension's own count stays untouched,
// so holding an extension keeps its object alive.
ULONG QORExtension::AddRef() {
  return _extended ? _extended->AddRef() : QORBaseUnknown::AddRef();
}

ULONG QORExtension::Release() {
  return _extended ? _extended->Release() : QORBaseUnknown::Release();
}

HRESULT QORExtension::QueryInterface(const QORIID& iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // The extension's own interfaces come first; anything else is asked of the extended object.
  if (void* own = iid.cast ? iid.cast(this) : nullptr) {
    AddRef();
    *out = own;
    return S_OK;
  }
  if (_extended) return _extended->QueryInterface(iid, out);
  return QORBaseUnknown::QueryInterface(iid, out);
}

QORBaseUnknown* QORExtension::GetImpl(int) {
  return _extended ? _extended : this;
}
