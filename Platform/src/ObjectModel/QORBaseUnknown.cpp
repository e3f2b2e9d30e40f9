// The root object: reference counting, own interfaces, the live-object account, the null-handle error.
#include "Framework/QORBaseUnknown.h"

#include "Framework/QORDiagnostics.h"
#include "ObjectModel/ObjectModelInternals.h"
#include "ObjectModel/QORClassDefinition.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace {

/// Every platform object alive, with whether it is permanent.
struct LiveObjects {
  std::mutex mutex;
  std::unordered_map<const QORBaseUnknown*, bool> objects;
};

LiveObjects& Live() {
  return qor::objectmodel::ProcessLived<LiveObjects>();
}

void Enter(const QORBaseUnknown* object) {
  LiveObjects& live = Live();
  std::lock_guard lock(live.mutex);
  live.objects.emplace(object, false);
}

void Leave(const QORBaseUnknown* object) {
  LiveObjects& live = Live();
  std::lock_guard lock(live.mutex);
  live.objects.erase(object);
}

} // namespace

QORNullHandleError::QORNullHandleError(const std::string& operation)
    : std::logic_error(operation), _operation(operation) {}

QORMetaClass* QORBaseUnknown::MetaObject() {
  static QORMetaClass* const meta = qor::objectmodel::DefineMetaClass("QORBaseUnknown", QORClassKindInterface, nullptr,
                                                                      QORNullType, sizeof(QORBaseUnknown));
  return meta;
}
[[maybe_unused]] static const bool qorKnownMetaClass_QORBaseUnknown =
    qor::objectmodel::KnowMetaClass("QORBaseUnknown", &QORBaseUnknown::MetaObject);

QORBaseUnknown::QORBaseUnknown() {
  Enter(this);
}

QORBaseUnknown::~QORBaseUnknown() {
  QORObjectModelInternals::DetachDependents(*this);
  delete _extras;
  _extras = nullptr;
  Leave(this);
}

ULONG QORBaseUnknown::AddRef() {
  return ++_references;
}

ULONG QORBaseUnknown::Release() {
  if (_references == 0) {
    CheckFailure__("Release of an object that has no reference left", "QORBaseUnknown", __LINE__);
    return 0;
  }
  if (--_references != 0) return QORObjectModelInternals::IsDestroying(*this) ? 0 : _references;
  _references = QORObjectModelInternals::kDestroying;
  QORObjectModelInternals::DetachDependents(*this);
  delete this;
  return 0;
}

HRESULT QORBaseUnknown::QueryInterface(const QORIID& iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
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
    extras->anchor->object = nullptr;
    extras->anchor.reset();
  }
  // An extension's destructor may still query or count its object: take the list first so that
  // nothing is deleted twice.
  auto extensions = std::move(extras->extensions);
  extras->extensions.clear();
  for (auto& [meta, extension] : extensions)
    Destroy(extension);
}

std::size_t QORLiveObjectCount() {
  LiveObjects& live = Live();
  std::lock_guard lock(live.mutex);
  return static_cast<std::size_t>(
      std::count_if(live.objects.begin(), live.objects.end(), [](const auto& entry) { return !entry.second; }));
}

std::vector<std::string> QORLiveObjectClasses() {
  std::vector<std::string> names;
  LiveObjects& live = Live();
  {
    std::lock_guard lock(live.mutex);
    for (const auto& [object, permanent] : live.objects) {
      if (!permanent) names.emplace_back(object->IsA());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

void QORMarkPermanent(QORBaseUnknown* object) {
  qor::objectmodel::SetPermanent(object, true);
}

namespace qor::objectmodel {

void SetPermanent(QORBaseUnknown* object, bool permanent) {
  if (!object) return;
  LiveObjects& live = Live();
  std::lock_guard lock(live.mutex);
  auto mark = [&live, permanent](const QORBaseUnknown* marked) {
    auto found = live.objects.find(marked);
    if (found != live.objects.end()) found->second = permanent;
  };
  mark(object);
  // Extensions live as long as their object: they share its standing in the account.
  if (const QORObjectExtras* extras = QORObjectModelInternals::ExtrasIfAny(*object)) {
    for (const auto& [meta, extension] : extras->extensions)
      mark(extension);
  }
}

bool IsPermanent(const QORBaseUnknown* object) {
  LiveObjects& live = Live();
  std::lock_guard lock(live.mutex);
  auto found = live.objects.find(object);
  return found != live.objects.end() && found->second;
}

} // namespace qor::objectmodel
