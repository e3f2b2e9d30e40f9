// The Cancel notification of the edit command and its meta-class.
#include "ZundrelCancelNotification.h"

#include <atomic>

// Gives the notification class its own meta-class, through which IsA and IsAKindOf answer. It is
// created once, on first demand, with the meta-class of QORNotification as its base, and then
// shared by all instances.
ZundrelCancelNotification::ZundrelCancelNotification() : QORNotification(0) {
  // The first notification made brings its meta-class into being.
  MetaObject();
}

ZundrelCancelNotification::~ZundrelCancelNotification() = default;

QORMetaClass* ZundrelCancelNotification::MetaObject() {
  static std::atomic<QORMetaClass*> metaClass{nullptr};
  if (QORMetaClass* created = metaClass.load(std::memory_order_acquire)) return created;
  QORObjectModelGuard guard;
  // Another thread may have stored it between the first load and the guard, so it is looked up
  // again before creating one.
  if (!metaClass.load(std::memory_order_relaxed)) {
    metaClass.store(RetrieveMetaObject("ZundrelCancelNotification", 1, QORNotification::MetaObject(), "QORNull",
                                       "Zundrelkit", sizeof(ZundrelCancelNotification)),
                    std::memory_order_release);
  }
  return metaClass.load(std::memory_order_relaxed);
}

QORMetaClass* ZundrelCancelNotification::GetMetaObject() const {
  return MetaObject();
}

const char* ZundrelCancelNotification::IsA() const {
  return MetaObject()->GetClassName();
}

int ZundrelCancelNotification::IsAKindOf(const char* name) const {
  return MetaObject()->IsAKindOf(name);
}
