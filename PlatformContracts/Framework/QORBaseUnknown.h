// The object model's root: reference counting, interfaces, counted handles, weak references and
// meta-classes.
#pragma once

#include "Framework/QORStrings.h"
#include "Framework/QORTypes.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

class QORBaseUnknown;
class QORMetaClass;
struct QORObjectExtras;

/// Identifies an interface. Two identifiers are the same interface when their names are equal
/// (identifiers are duplicated across shared libraries, so their addresses are not compared).
struct QORIID {
  const char* name;
  /// The interface pointer of an object that implements the interface itself, or null.
  void* (*cast)(QORBaseUnknown* object);

  /// An identifier compared with itself (the common case, within one library) needs no look at
  /// its name.
  friend bool operator==(const QORIID& a, const QORIID& b) {
    return a.name == b.name || std::strcmp(a.name, b.name) == 0;
  }
};

template <class T> void* QORInterfaceCast(QORBaseUnknown* object) {
  return static_cast<void*>(dynamic_cast<T*>(object));
}

/// Declares the static identity of an interface or a platform class: its name, its identifier
/// and its meta-class (defined once, in the library that implements the class).
#define QOR_DECLARE_IDENTITY(Class)                                                                                    \
public:                                                                                                                \
  static const char* ClassName() {                                                                                     \
    return #Class;                                                                                                     \
  }                                                                                                                    \
  static const QORIID& IID() {                                                                                         \
    static const QORIID id{#Class, &QORInterfaceCast<Class>};                                                          \
    return id;                                                                                                         \
  }                                                                                                                    \
  static QORMetaClass* MetaObject();

/// Declares the identity of a platform class that also answers IsA and friends through it.
#define QOR_DECLARE_CLASS(Class)                                                                                       \
  QOR_DECLARE_IDENTITY(Class)                                                                                          \
  QORMetaClass* GetMetaObject() const override;                                                                        \
  const char* IsA() const override;                                                                                    \
  int IsAKindOf(const char* name) const override;

/// Thrown by a call through a null counted handle. The platform catches it at its event and
/// command boundaries; the module never does.
class QOR_PLATFORM_API QORNullHandleError : public std::logic_error {
public:
  explicit QORNullHandleError(const std::string& operation);
  const std::string& Operation() const { return _operation; }

private:
  std::string _operation;
};

/// Root of every platform object. A new object starts with one reference, owned by whoever created
/// it; the object deletes itself when its last reference is released. A release with no reference
/// left is reported as a check failure and does nothing. While an object is destroyed, references
/// its destructors take and drop never delete it again, and weak references no longer resolve.
/// References may be taken and dropped from several threads at once (a product loads off the
/// window's thread while the window reads the types they share).
class QOR_PLATFORM_API QORBaseUnknown {
public:
  static const char* ClassName() { return "QORBaseUnknown"; }
  static const QORIID& IID() {
    static const QORIID id{"QORBaseUnknown", &QORInterfaceCast<QORBaseUnknown>};
    return id;
  }
  static QORMetaClass* MetaObject();

  QORBaseUnknown();
  QORBaseUnknown(const QORBaseUnknown&) = delete;
  QORBaseUnknown& operator=(const QORBaseUnknown&) = delete;

  virtual ULONG AddRef();
  virtual ULONG Release();
  /// Gives the interface `iid` with a new reference in `out`: implemented by the object itself, or
  /// by an extension registered in the class dictionary for the object's implementation type.
  /// E_NOINTERFACE (and null in `out`) otherwise; E_INVALIDARG for a null `out`. An extension is
  /// made once per object and extension class: later queries answer the same one.
  virtual HRESULT QueryInterface(const QORIID& iid, void** out);
  /// The implementation object: the object itself, or for an extension the object it extends.
  virtual QORBaseUnknown* GetImpl(int mode = 0);
  virtual const char* IsA() const;
  virtual int IsAKindOf(const char* name) const;
  virtual QORMetaClass* GetMetaObject() const;

  ULONG GetRefCount() const { return _references.load(std::memory_order_relaxed); }

protected:
  virtual ~QORBaseUnknown();

private:
  friend class QORBaseUnknown_WR;
  friend struct QORObjectExtras;
  friend class QORObjectModelInternals;
  friend class QORLiveObjectAccount;
  std::atomic<ULONG> _references{1};
  /// Left out of leak reports (QORMarkPermanent).
  bool _permanent = false;
  QORObjectExtras* _extras = nullptr;
  /// The live-object account links every object alive, so that entering and leaving it costs no
  /// allocation and no lookup.
  QORBaseUnknown* _previousLive = nullptr;
  QORBaseUnknown* _nextLive = nullptr;
};

/// A counted handle on an interface or class T. Conversion from a handle or pointer of another type
/// is a QueryInterface (null when the object lacks T). A call through a null handle raises
/// QORNullHandleError.
template <class T> class QORHandle {
public:
  QORHandle() = default;
  QORHandle(std::nullptr_t) {}
  /// Adds a reference on `object`; the caller keeps its own. Spelled out at the call site (or as
  /// `Share`), so that adding a reference never happens by a silent conversion.
  explicit QORHandle(T* object) : _object(object) {
    if (_object) _object->AddRef();
  }
  /// Queries `object` for T.
  template <class U, std::enable_if_t<!std::is_same_v<U, T>, int> = 0> explicit QORHandle(U* object) { Assign(object); }
  QORHandle(const QORHandle& other) : QORHandle(other._object) {}
  QORHandle(QORHandle&& other) noexcept : _object(other._object) { other._object = nullptr; }
  template <class U, std::enable_if_t<!std::is_same_v<U, T>, int> = 0> QORHandle(const QORHandle<U>& other) {
    Assign(other.get());
  }
  ~QORHandle() { reset(); }

  QORHandle& operator=(const QORHandle& other) {
    QORHandle copy(other);
    swap(copy);
    return *this;
  }
  QORHandle& operator=(QORHandle&& other) noexcept {
    QORHandle moved(std::move(other));
    swap(moved);
    return *this;
  }
  QORHandle& operator=(std::nullptr_t) {
    reset();
    return *this;
  }
  template <class U, std::enable_if_t<!std::is_same_v<U, T>, int> = 0> QORHandle& operator=(const QORHandle<U>& other) {
    QORHandle converted(other);
    swap(converted);
    return *this;
  }

  /// A new reference on `object`, which the caller goes on holding (a borrowed pointer kept).
  static QORHandle Share(T* object) { return QORHandle(object); }

  /// Takes over a reference that the caller already owns (a freshly created object).
  static QORHandle Adopt(T* object) {
    QORHandle handle;
    handle._object = object;
    return handle;
  }

  T* operator->() const {
    if (!_object) throw QORNullHandleError(std::string("call through a null ") + T::ClassName() + "_var");
    return _object;
  }
  T& operator*() const { return *operator->(); }
  T* get() const { return _object; }
  explicit operator bool() const { return _object != nullptr; }
  friend bool operator==(const QORHandle& h, std::nullptr_t) { return h._object == nullptr; }
  friend bool operator!=(const QORHandle& h, std::nullptr_t) { return h._object != nullptr; }
  friend bool operator==(const QORHandle& a, const QORHandle& b) { return a._object == b._object; }

  /// Drops the reference; the handle is null afterwards.
  void reset() {
    if (T* object = _object) {
      _object = nullptr;
      object->Release();
    }
  }
  /// Gives up the reference without releasing it; the caller owns it.
  T* detach() {
    T* object = _object;
    _object = nullptr;
    return object;
  }
  void swap(QORHandle& other) noexcept { std::swap(_object, other._object); }

private:
  template <class U> void Assign(U* object) {
    if (!object) return;
    if constexpr (std::is_convertible_v<U*, T*>) {
      _object = object;
      _object->AddRef();
    } else {
      void* out = nullptr;
      if (SUCCEEDED(object->QueryInterface(T::IID(), &out)) && out) _object = static_cast<T*>(out);
    }
  }

  T* _object = nullptr;
};

using QORBaseUnknown_var = QORHandle<QORBaseUnknown>;

struct QORWeakAnchor {
  QORBaseUnknown* object = nullptr;
};

/// A weak reference: yields null once the object is gone. An extension cannot be referenced
/// weakly (its life is its extended object's): the reference then stays empty.
class QOR_PLATFORM_API QORBaseUnknown_WR {
public:
  QORBaseUnknown_WR() = default;
  explicit QORBaseUnknown_WR(QORBaseUnknown* object);
  QORBaseUnknown_WR& operator=(QORBaseUnknown* object);

  /// The object with a reference held for the caller's use, or null when it is gone or unset.
  QORBaseUnknown_var Get() const;
  bool IsSet() const { return _anchor != nullptr; }
  /// True when the reference was set and its object has been destroyed since.
  bool IsGone() const { return _anchor && !_anchor->object; }

private:
  std::shared_ptr<QORWeakAnchor> _anchor;
};

/// A class's description in the object model: one per class name, for the life of the process.
class QOR_PLATFORM_API QORMetaClass {
public:
  QORMetaClass(const char* className, int classKind, QORMetaClass* base, const char* type, const char* framework,
               std::size_t size);

  const char* GetClassName() const { return _className.c_str(); }
  int GetClassKind() const { return _classKind; }
  QORMetaClass* GetBaseMetaClass() const { return _base; }
  /// The extended type (extensions) or placeholder type given at creation.
  const char* GetType() const { return _type.c_str(); }
  const char* GetFramework() const { return _framework.c_str(); }
  std::size_t GetClassSize() const { return _size; }

  /// Adds a further type that this extension extends; a type it extends already is ignored, a null
  /// one is reported as a check failure. A name counts even when no meta-class bears it.
  void SetExtensionOf(QORMetaClass* extendedType);
  void SetExtensionOf(const char* extendedTypeName);
  /// Every type this extension extends: the creation type first, then those added.
  std::vector<std::string> GetExtendedTypes() const;

  /// True when `name` is this class or one of its bases.
  int IsAKindOf(const char* name) const;

private:
  std::string _className;
  int _classKind;
  QORMetaClass* _base;
  std::string _type;
  std::string _framework;
  std::size_t _size;
  std::vector<std::string> _furtherTypes;
};

/// The meta-class named `className`, created on the first call; later calls answer the same one
/// whatever else they pass. Safe when several threads ask at once. A null or empty name is reported
/// and answers null.
QOR_PLATFORM_API QORMetaClass* RetrieveMetaObject(const char* className, int classKind, QORMetaClass* base,
                                                  const char* type, const char* framework, std::size_t size);
/// The meta-class of that name, or null when none was created. The meta-classes of the platform's
/// own classes and of the type names extensions refer to ("QORNull", "QORNULL",
/// "Reorder_PlmParameter" and declared implementation types) are created on demand.
QOR_PLATFORM_API QORMetaClass* FindMetaObject(const char* className);

/// The object model's guard (recursive): held around the first creation of a meta-class.
class QOR_PLATFORM_API QORObjectModelGuard {
public:
  QORObjectModelGuard();
  ~QORObjectModelGuard();
  QORObjectModelGuard(const QORObjectModelGuard&) = delete;
  QORObjectModelGuard& operator=(const QORObjectModelGuard&) = delete;
};

/// `object` as a T when it is a kind of `className` (through its meta-class), else null.
template <class T> T* QORSysDynamicCast(QORMetaClass* metaClass, QORBaseUnknown* object, const char* className) {
  if (!object || !metaClass || !className) return nullptr;
  if (!object->IsAKindOf(className)) return nullptr;
  return dynamic_cast<T*>(object);
}

/// The number of platform objects alive now, and their class names sorted (for leak reports).
/// Objects marked permanent (process-wide services and caches) are not counted.
QOR_PLATFORM_API std::size_t QORLiveObjectCount();
QOR_PLATFORM_API std::vector<std::string> QORLiveObjectClasses();
/// Marks `object` as living for the whole process (a service or a cache), so that leak reports
/// leave it out.
QOR_PLATFORM_API void QORMarkPermanent(QORBaseUnknown* object);
