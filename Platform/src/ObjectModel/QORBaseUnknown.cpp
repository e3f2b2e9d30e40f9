// The root object: reference counting, own interfaces, the live-object account, the null-handle error.
#include "Framework/QORBaseUnknown.h"

#include "Framework/QORDiagnostics.h"
#include "ObjectModel/ObjectModelInternals.h"
#include "ObjectModel/QORClassDefinition.h"
#include "ObjectModel/SpinLock.h"

#include <algorithm>
#include <mutex>

/// Every platform object alive, linked through the objects themselves (newest first).
class QORLiveObjectAccount {
public:
  static void Enter(QORBaseUnknown* object) {
    QORLiveObjectAccount& account = Instance();
    std::lock_guard lock(account._lock);
    // Linking at the head takes constant time and needs no allocation, as the links are part of
    // the object.
    object->_nextLive = account._newest;
    if (account._newest) account._newest->_previousLive = object;
    account._newest = object;
  }

  static void Leave(QORBaseUnknown* object) {
    QORLiveObjectAccount& account = Instance();
    std::lock_guard lock(account._lock);
    // An object with no previous neighbour is unlinked from the head only if it really is the
    // head, so an object that is not in the list leaves the head alone.
    if (object->_previousLive) {
      object->_previousLive->_nextLive = object->_nextLive;
    } else if (account._newest == object) {
      account._newest = object->_nextLive;
    }
    if (object->_nextLive) object->_nextLive->_previousLive = object->_previousLive;
    object->_previousLive = object->_nextLive = nullptr;
  }

  /// Calls `visit` with every object alive that is not permanent, under the account's lock.
  template <class Visit> static void ForEachCounted(Visit visit) {
    // The lock is held through the whole walk, so no object can leave the list under the visitor.
    // The visitor must not create or destroy platform objects itself, since Enter and Leave take
    // the same lock.
    QORLiveObjectAccount& account = Instance();
    std::lock_guard lock(account._lock);
    for (const QORBaseUnknown* object = account._newest; object; object = object->_nextLive) {
      if (!object->_permanent) visit(*object);
    }
  }

  static void SetPermanent(QORBaseUnknown& object, bool permanent) {
    QORLiveObjectAccount& account = Instance();
    std::lock_guard lock(account._lock);
    // Written under the account's lock because ForEachCounted reads the flag during its walk.
    object._permanent = permanent;
  }

  static bool IsPermanent(const QORBaseUnknown& object) {
    QORLiveObjectAccount& account = Instance();
    std::lock_guard lock(account._lock);
    return object._permanent;
  }

private:
  static QORLiveObjectAccount& Instance() { return qor::objectmodel::ProcessLived<QORLiveObjectAccount>(); }

  qor::objectmodel::SpinLock _lock;
  QORBaseUnknown* _newest = nullptr;
};

QORNullHandleError::QORNullHandleError(const std::string& operation)
    : std::logic_error(operation), _operation(operation) {}

QORMetaClass* QORBaseUnknown::MetaObject() {
  // The null base ends every chain of base meta-classes that leads here.
  static QORMetaClass* const meta = qor::objectmodel::DefineMetaClass("QORBaseUnknown", QORClassKindInterface, nullptr,
                                                                      QORNullType, sizeof(QORBaseUnknown));
  return meta;
}
[[maybe_unused]] static const bool qorKnownMetaClass_QORBaseUnknown =
    qor::objectmodel::KnowMetaClass("QORBaseUnknown", &QORBaseUnknown::MetaObject);

QORBaseUnknown::QORBaseUnknown() {
  QORLiveObjectAccount::Enter(this);
}

// Covers objects deleted without going through a last Release. After Release the anchor and the
// extension list are already empty, so detaching again does nothing.
QORBaseUnknown::~QORBaseUnknown() {
  // Most objects have no extras: nothing to detach.
  if (_extras) QORObjectModelInternals::DetachDependents(*this);
  delete _extras;
  _extras = nullptr;
  // Comes last, so that the object is still in the account while its extensions are being deleted.
  QORLiveObjectAccount::Leave(this);
}

ULONG QORBaseUnknown::AddRef() {
  // Relaxed order is enough: the caller already has access to the object, and nothing is published
  // through the count.
  return _references.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG QORBaseUnknown::Release() {
  ULONG held = _references.load(std::memory_order_relaxed);
  // A compare-and-swap loop, not a plain subtraction, so that the count cannot wrap below zero: a
  // surplus Release is reported and leaves it at 0. A failed exchange reloads held, and the zero
  // check runs again.
  do {
    if (held == 0) {
      CheckFailure__("Release of an object that has no reference left", "QORBaseUnknown", __LINE__);
      return 0;
    }
  } while (!_references.compare_exchange_weak(held, held - 1, std::memory_order_acq_rel, std::memory_order_relaxed));
  const ULONG left = held - 1;
  // While the object is being destroyed the count starts at 0x40000000. A destructor's AddRef
  // makes it 0x40000001 and the matching Release brings it back, which is answered as 0 without a
  // second delete.
  if (left != 0) return left >= QORObjectModelInternals::kDestroying ? 0 : left;
  // Must precede the detaching: extension destructors may count references on this object, and
  // from a count of 0 such a pair would reach zero again and delete it twice.
  _references.store(QORObjectModelInternals::kDestroying, std::memory_order_relaxed);
  // Done before the delete so that extensions go while the derived parts of the object still
  // exist; in this class's destructor those are already gone.
  if (_extras) QORObjectModelInternals::DetachDependents(*this);
  delete this;
  return 0;
}

HRESULT QORBaseUnknown::QueryInterface(const QORIID& iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // The object's own interfaces come first; extensions are asked only when the cast gives null.
  // The reference is taken before the pointer is handed out, and the caller must release it.
  if (void* own = iid.cast ? iid.cast(this) : nullptr) {
    AddRef();
    *out = own;
    return S_OK;
  }
  return QORObjectModelInternals::QueryExtension(*this, iid, out);
}

QORBaseUnknown* QORBaseUnknown::GetImpl(int) {
  return this;
}

const char* QORBaseUnknown::IsA() const {
  return "QORBaseUnknown";
}

int QORBaseUnknown::IsAKindOf(const char* name) const {
  QORMetaClass* meta = GetMetaObject();
  return meta ? meta->IsAKindOf(name) : 0;
}

QORMetaClass* QORBaseUnknown::GetMetaObject() const {
  return QORBaseUnknown::MetaObject();
}

QORObjectExtras& QORObjectModelInternals::Extras(QORBaseUnknown& object) {
  if (!object._extras) object._extras = new QORObjectExtras(); // owned by the object, deleted in its destructor
  return *object._extras;
}

void QORObjectModelInternals::DetachDependents(QORBaseUnknown& object) {
  QORObjectExtras* extras = object._extras;
  if (!extras) return;
  if (extras->anchor) {
    // The weak references share this anchor, so clearing its pointer makes them all resolve to
    // null, and the anchor itself lives on until the last of them drops it.
    extras->anchor->object = nullptr;
    extras->anchor.reset();
  }
  // An extension's destructor may still query or count its object: take the list first so that
  // nothing is deleted twice.
  auto extensions = std::move(extras->extensions);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly before any
  // destructor can look at it.
  extras->extensions.clear();
  for (auto& [meta, extension] : extensions)
    Destroy(extension);
}

std::size_t QORLiveObjectCount() {
  std::size_t count = 0;
  QORLiveObjectAccount::ForEachCounted([&count](const QORBaseUnknown&) { ++count; });
  return count;
}

std::vector<std::string> QORLiveObjectClasses() {
  std::vector<std::string> names;
  QORLiveObjectAccount::ForEachCounted([&names](const QORBaseUnknown& object) { names.emplace_back(object.IsA()); });
  // Gives an order that does not depend on creation time. Names repeat, one for each live object
  // of the class.
  std::sort(names.begin(), names.end());
  return names;
}

void QORMarkPermanent(QORBaseUnknown* object) {
  qor::objectmodel::SetPermanent(object, true);
}

namespace qor::objectmodel {

void SetPermanent(QORBaseUnknown* object, bool permanent) {
  if (!object) return;
  // Each call locks the account separately, so a count taken at the same moment may see the object
  // changed but not yet its extensions.
  QORLiveObjectAccount::SetPermanent(*object, permanent);
  // Extensions live as long as their object: they share its standing in the account.
  if (const QORObjectExtras* extras = QORObjectModelInternals::ExtrasIfAny(*object)) {
    for (const auto& [meta, extension] : extras->extensions)
      QORLiveObjectAccount::SetPermanent(*extension, permanent);
  }
}

bool IsPermanent(const QORBaseUnknown* object) {
  return object && QORLiveObjectAccount::IsPermanent(*object);
}

} // namespace qor::objectmodel
