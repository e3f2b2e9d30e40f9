// The platform side of the class dictionary: classes created by name, extensions looked up, and
// the introspection meta-classes made by the registered builders.
#pragma once

#include "Framework/QORDictionary.h"
#include "Framework/QORSYP.h"

#include <string>
#include <vector>

namespace qor {

/// A new object of the class registered under `className` (the caller owns it), or null. What the
/// factory raises goes to the caller.
QOR_PLATFORM_API QORBaseUnknown* CreateByName(const char* className);
QOR_PLATFORM_API bool IsClassRegistered(const char* className);
/// The names registered with a factory, sorted.
QOR_PLATFORM_API std::vector<std::string> RegisteredClassNames();
/// True when an extension providing `iid` is registered for the implementation type `typeName`.
QOR_PLATFORM_API bool HasExtension(const char* typeName, const QORIID& iid);

/// The introspection meta-class of `className`, made once through the factory registered as
/// "<className>SYPMetaClassBuilder" (the builder is kept for the process); null when none is
/// registered.
QOR_PLATFORM_API const QORSYPMetaClass* IntrospectionMetaClass(const char* className);

/// Drops every registration and builder (tests and process end), and forgets which modules have
/// registered, so that loading one again walks its table again. Implementation types declared for
/// classes stay.
QOR_PLATFORM_API void ResetClassDictionary();

} // namespace qor
