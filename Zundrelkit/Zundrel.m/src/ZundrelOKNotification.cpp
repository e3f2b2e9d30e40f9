// The OK notification of the edit command and its meta-class.
#include "ZundrelOKNotification.h"

#include <atomic>

// Supplies the run-time identity of this notification class: one shared meta-class, based on that
// of QORNotification, which IsA and IsAKindOf consult. Whichever call needs it first creates it;
// later calls take the stored pointer without the guard.
ZundrelOKNotification::ZundrelOKNotification() : QORNotification(0) {
  // The first notification made brings its meta-class into being.
  MetaObject();
}

ZundrelOKNotification::~ZundrelOKNotification() = default;

QORMetaClass* ZundrelOKNotification::MetaObject() {
  static std::atomic<QORMetaClass*> metaClass{nullptr};
  if (QORMetaClass* created = metaClass.load(std::memory_order_acquire)) return created;
  QORObjectModelGuard guard;
  // Checked again under the guard, so that a thread which lost the race uses the stored
  // meta-class.
  if (!metaClass.load(std::memory_order_relaxed)) {
    metaClass.store(RetrieveMetaObject("ZundrelOKNotification", 1, QORNotification::MetaObject(), "QORNull",
                                       "Zundrelkit", sizeof(ZundrelOKNotification)),
                    std::memory_order_release);
  }
  return metaClass.load(std::memory_order_relaxed);
}

QORMetaClass* ZundrelOKNotification::GetMetaObject() const {
  return MetaObject();
}

const char* ZundrelOKNotification::IsA() const {
  return MetaObject()->GetClassName();
}

int ZundrelOKNotification::IsAKindOf(const char* name) const {
  return MetaObject()->IsAKindOf(name);
}
