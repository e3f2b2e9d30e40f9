// The platform side of the class dictionary: classes created by name, extensions looked up, and
// the introspection meta-classes made by the registered builders.
#pragma once

#include "Framework/QORDictionary.h"
#include "Framework/QORSYP.h"

#include <string>
#include <utility>
#include <vector>

namespace qor {

/// A new object of the class registered under `className` (the caller owns it), or null. What the
/// factory raises goes to the caller.
QOR_PLATFORM_API QORBaseUnknown* CreateByName(const char* className);
/// The name `object` was created under by CreateByName, or "" when it was made otherwise.
QOR_PLATFORM_API std::string CreatedUnderName(const QORBaseUnknown& object);
QOR_PLATFORM_API bool IsClassRegistered(const char* className);
/// The names registered with a factory, sorted.
QOR_PLATFORM_API std::vector<std::string> RegisteredClassNames();
/// True when an extension providing `iid` is registered for the implementation type `typeName`.
QOR_PLATFORM_API bool HasExtension(const char* typeName, const QORIID& iid);

/// What MakeSingleUseExtension made: the interface asked for, with one reference, and the
/// extension behind it when the object does not keep it (null when the entry gave a plain counted
/// interface of its own).
struct SingleUseParts {
  void* interface = nullptr;
  QORBaseUnknown* extension = nullptr;
};
/// Asks the extensions registered for the types of `object` for `iid`, each made anew for this
/// use: the object's own extensions are neither answered nor added to. Nothing when none gives it.
QOR_PLATFORM_API SingleUseParts MakeSingleUseExtension(QORBaseUnknown* object, const QORIID& iid);
/// Destroys an extension that MakeSingleUseExtension made and releases the reference it came with.
QOR_PLATFORM_API void DestroySingleUseExtension(QORBaseUnknown* extension);

/// An extension made for one use, as a command asks for its extensions when it starts: what the
/// extension reads when it is made (the platform's switches) holds for this use, and the next use
/// makes a new one. The object's own extension for the interface stays as it is. The handle holds
/// a reference on the object and destroys the extension when it goes (so nothing may keep a
/// pointer to it past the handle).
template <class Interface> class SingleUseExtension {
public:
  SingleUseExtension() = default;
  /// Empty when `object` is null or no extension of its types offers Interface.
  explicit SingleUseExtension(QORBaseUnknown* object) {
    const SingleUseParts made = MakeSingleUseExtension(object, Interface::IID());
    _interface = static_cast<Interface*>(made.interface);
    _extension = made.extension;
  }
  ~SingleUseExtension() { reset(); }
  SingleUseExtension(SingleUseExtension&& other) noexcept
      : _interface(std::exchange(other._interface, nullptr)), _extension(std::exchange(other._extension, nullptr)) {}
  SingleUseExtension& operator=(SingleUseExtension&& other) noexcept {
    if (this != &other) {
      reset();
      _interface = std::exchange(other._interface, nullptr);
      _extension = std::exchange(other._extension, nullptr);
    }
    return *this;
  }
  SingleUseExtension(const SingleUseExtension&) = delete;
  SingleUseExtension& operator=(const SingleUseExtension&) = delete;

  Interface* get() const { return _interface; }
  Interface* operator->() const { return _interface; }
  explicit operator bool() const { return _interface != nullptr; }

  void reset() {
    Interface* interface = std::exchange(_interface, nullptr);
    QORBaseUnknown* extension = std::exchange(_extension, nullptr);
    if (extension) {
      DestroySingleUseExtension(extension);
      return;
    }
    if (interface) interface->Release();
  }

private:
  Interface* _interface = nullptr;
  QORBaseUnknown* _extension = nullptr; // owned; null when the interface is a plain counted one
};

/// The introspection meta-class of `className`, made once through the factory registered as
/// "<className>SYPMetaClassBuilder" (the builder is kept for the process); null when none is
/// registered.
QOR_PLATFORM_API const QORSYPMetaClass* IntrospectionMetaClass(const char* className);

/// Drops every registration and builder (tests and process end), and forgets which modules have
/// registered, so that loading one again walks its table again. Implementation types declared for
/// classes stay.
QOR_PLATFORM_API void ResetClassDictionary();

} // namespace qor
