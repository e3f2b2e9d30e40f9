// The class dictionary: extensions by implementation type, factories by class name, extension lookup.
#include "Platform/ClassDictionary.h"

#include "Framework/QORDiagnostics.h"
#include "ObjectModel/ObjectModelInternals.h"
#include "ObjectModel/QORClassDefinition.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace {

// Keeps one mutex-guarded, process-lived table that says which extensions give an interface for an
// object's types and which factory makes a class name. Registration fills it. A lookup lists the
// object's type names, copies out the matching registrations and calls their entries once the
// mutex is free, because entries and creators may come back here. An entry can go through
// ToCreateBOA, which hands the new extension to the object or, under a thread-local request, to
// the single-use caller. A reset drops registrations but keeps declared types and hooks.
struct ExtensionRegistration {
  QORMetaClass* extensionMeta;
  // Matched against the `name` of a QORIID as text, so the interface's meta-class is not needed
  // after registration.
  std::string interfaceName;
  QORExtensionEntry entry;
};

struct Dictionary {
  std::mutex mutex;
  std::vector<ExtensionRegistration> extensions; // in registration order
  // The transparent comparator lets find and count take a string_view without building a
  // std::string.
  std::map<std::string, QORClassFactory, std::less<>> factories;
  /// Who registered each factory: a module's name, empty for the program or the platform.
  std::map<std::string, std::string, std::less<>> owners;
  std::map<std::string, std::vector<std::string>, std::less<>> declaredTypes; // class -> further types
  std::vector<void (*)()> resetHooks;
};

Dictionary& TheDictionary() {
  return qor::objectmodel::ProcessLived<Dictionary>();
}

void AppendUnique(std::vector<std::string>& names, const std::string& name) {
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

bool Extends(const ExtensionRegistration& registration, const std::string& typeName) {
  const std::vector<std::string> types = registration.extensionMeta->GetExtendedTypes();
  return std::find(types.begin(), types.end(), typeName) != types.end();
}

/// The registrations that provide `iid` for the types, the most specific type first and, for one
/// type, in registration order. Extended types are read now, so types added later count.
std::vector<ExtensionRegistration> Providers(const std::vector<std::string>& types, const QORIID& iid) {
  // Copies are taken so that the meta-class calls below, and later the entries of the callers, run
  // without the mutex, which the same thread must not lock twice.
  std::vector<ExtensionRegistration> matching;
  {
    Dictionary& dictionary = TheDictionary();
    std::lock_guard lock(dictionary.mutex);
    for (const ExtensionRegistration& registration : dictionary.extensions) {
      if (registration.interfaceName == iid.name) matching.push_back(registration);
    }
  }
  std::vector<ExtensionRegistration> ordered;
  // For types {B, A} and registrations X for A, Y for B and Z for both, the pass for B takes Y and
  // Z, and the pass for A adds X and skips Z as already taken: Y, Z, X. Callers try them in that
  // order.
  for (const std::string& type : types) {
    for (const ExtensionRegistration& registration : matching) {
      bool already = std::any_of(ordered.begin(), ordered.end(), [&registration](const auto& taken) {
        return taken.extensionMeta == registration.extensionMeta && taken.entry == registration.entry;
      });
      if (!already && Extends(registration, type)) ordered.push_back(registration);
    }
  }
  return ordered;
}

/// The interface `iid` of an extension already made, with a new reference; null when it lacks it.
void* InterfaceOf(QORBaseUnknown* extension, const QORIID& iid) {
  // The cast may give an address other than the extension's own, so the reference is taken through
  // the extension and not through the answer.
  void* answer = iid.cast ? iid.cast(extension) : nullptr;
  if (answer) extension->AddRef();
  return answer;
}

/// Set while an extension is made for one use: ToCreateBOA then makes a new extension for this
/// object and meta-class and hands it here, instead of answering or keeping the object's own.
struct SingleUseRequest {
  QORBaseUnknown* object;
  QORMetaClass* extensionMeta;
  // Null until ToCreateBOA fills it. Once set, the request is spent, and further calls inside the
  // same entry take the ordinary path.
  QORExtension* made = nullptr;
};
// Carries the request past the registered entry, which has no parameter for it. It points into the
// stack frame of MakeSingleUseExtension, so it must not outlast the SingleUseScope there.
thread_local SingleUseRequest* singleUseRequest = nullptr;

/// Makes `request` the thread's single-use request for the scope's life.
class SingleUseScope {
public:
  // The request it displaces is put back at the end, so a single-use extension may be made while
  // another is being made.
  explicit SingleUseScope(SingleUseRequest& request) : _previous(std::exchange(singleUseRequest, &request)) {}
  ~SingleUseScope() { singleUseRequest = _previous; }
  SingleUseScope(const SingleUseScope&) = delete;
  SingleUseScope& operator=(const SingleUseScope&) = delete;

private:
  SingleUseRequest* _previous;
};

/// Restores the thread's "object being extended" however the creator leaves.
class ObjectBeingExtendedScope {
public:
  explicit ObjectBeingExtendedScope(QORBaseUnknown* object)
      : _previous(QORObjectModelInternals::ObjectBeingExtended()) {
    QORObjectModelInternals::SetObjectBeingExtended(object);
  }
  ~ObjectBeingExtendedScope() { QORObjectModelInternals::SetObjectBeingExtended(_previous); }
  ObjectBeingExtendedScope(const ObjectBeingExtendedScope&) = delete;
  ObjectBeingExtendedScope& operator=(const ObjectBeingExtendedScope&) = delete;

private:
  QORBaseUnknown* _previous;
};

} // namespace

// Keeps one registration per pair of extension meta-class and interface name; the last two
// arguments are ignored. A null argument is reported and registers nothing.
void QORFillDictionary::Register(QORMetaClass* extensionMeta, QORMetaClass* interfaceMeta, QORExtensionEntry entry,
                                 void*, int) {
  if (!extensionMeta || !interfaceMeta || !entry) {
    CheckFailure__("extension registration without meta-class, interface or entry", "QORFillDictionary", __LINE__);
    return;
  }
  Dictionary& dictionary = TheDictionary();
  std::lock_guard lock(dictionary.mutex);
  std::string interfaceName = interfaceMeta->GetClassName();
  // A pair that is already known takes the new entry but keeps its place in the order, so
  // registering again neither duplicates it nor changes which provider is tried first.
  for (ExtensionRegistration& registration : dictionary.extensions) {
    if (registration.extensionMeta == extensionMeta && registration.interfaceName == interfaceName) {
      registration.entry = entry;
      return;
    }
  }
  dictionary.extensions.push_back({extensionMeta, std::move(interfaceName), entry});
}

void QORFillDictionary::Register(const char* className, QORClassFactory factory) {
  if (!className || !*className || !factory) {
    CheckFailure__("class registration without name or factory", "QORFillDictionary", __LINE__);
    return;
  }
  const std::string& module = qor::objectmodel::RegisteringModule();
  // An optional, because an empty owner is a real one (the program or the platform) and must
  // differ from "nothing was replaced". It also carries the name out of the locked block, so the
  // report is made without the mutex.
  std::optional<std::string> replaced;
  {
    Dictionary& dictionary = TheDictionary();
    std::lock_guard lock(dictionary.mutex);
    auto known = dictionary.factories.find(std::string_view(className));
    // Registering the same factory again counts as no replacement, whoever does it.
    if (known != dictionary.factories.end() && known->second != factory) {
      const std::string& owner = dictionary.owners[className];
      // This copies the owner's name, which must happen before the assignment below overwrites the
      // string that `owner` refers to. A module that changes its own registration is not reported.
      if (owner != module) replaced = owner;
    }
    dictionary.factories[className] = factory;
    dictionary.owners[className] = module;
  }
  // The later registration wins, as it always did; a module that takes another's name over
  // changes what every journal and menu creating that name gets, so it is said.
  if (replaced) {
    const auto who = [](const std::string& owner) {
      return owner.empty() ? std::string("the program") : "module " + owner;
    };
    // For example, module "m" taking "C" over from the program gives: module m replaces the class
    // "C" that the program registered under the same name.
    const std::string message = who(module) + " replaces the class \"" + className + "\" that " + who(*replaced) +
                                " registered under the same name";
    CheckFailure__(message.c_str(), "QORFillDictionary", __LINE__);
  }
}

// Returns the interface with a new reference, or null. It normally makes at most one extension per
// object and meta-class: a kept one answers at once, otherwise the creator runs and the object
// adopts the result.
void* ToCreateBOA(QORBaseUnknown* object, QORBaseUnknown*, QORMetaClass* extensionMeta, const QORIID& iid,
                  QORExtensionCreator creator) {
  if (!object || !creator) return nullptr;
  // Extensions are kept and bound on the implementation object, so an argument whose GetImpl names
  // another object shares that object's extensions.
  QORBaseUnknown* impl = object->GetImpl() ? object->GetImpl() : object;
  SingleUseRequest* request = singleUseRequest;
  // The request applies only to its own object and meta-class. A creator that needs some other
  // extension on the way gets it by the ordinary path and leaves the request open.
  const bool singleUse =
      request && !request->made && request->object == impl && request->extensionMeta == extensionMeta;
  if (!singleUse) {
    // A kept extension that lacks `iid` gives null here; no second one is made for the same
    // meta-class.
    if (QORBaseUnknown* cached = QORObjectModelInternals::CachedExtension(*impl, extensionMeta))
      return InterfaceOf(cached, iid);
  }

  QORBaseUnknown* made = nullptr;
  {
    // The scope covers just the creator call, so an extension built afterwards on this thread does
    // not bind to `impl` by accident.
    ObjectBeingExtendedScope scope(impl);
    made = creator();
  }
  if (!made) return nullptr;
  auto* extension = dynamic_cast<QORExtension*>(made);
  if (!extension) {
    CheckFailure__("extension creator made an object that is no QORExtension", "ToCreateBOA", __LINE__);
    // Gives back the creation reference, which nobody else holds.
    made->Release();
    return nullptr;
  }
  // Null means that the extension was built unbound, which is accepted because both paths below
  // bind it to `impl`.
  QORBaseUnknown* boundTo = QORObjectModelInternals::ExtendedObject(*extension);
  if (boundTo && boundTo != impl) {
    CheckFailure__("extension bound to another object than the one extended", "ToCreateBOA", __LINE__);
  }
  if (singleUse) {
    // The creation reference becomes the single-use holder's ownership; the object never sees it.
    QORObjectModelInternals::BindExtension(*impl, *extension);
    request->made = extension;
    return InterfaceOf(made, iid);
  }
  // The creation reference becomes the object's ownership of its extension.
  QORObjectModelInternals::AdoptExtension(*impl, extensionMeta, extension);
  return InterfaceOf(made, iid);
}

qor::SingleUseParts QORObjectModelInternals::MakeSingleUseExtension(QORBaseUnknown& object, const QORIID& iid) {
  QORBaseUnknown* impl = object.GetImpl() ? object.GetImpl() : &object;
  // Providers are tried from the most specific type on, and the first that gives an interface ends
  // the search.
  for (const ExtensionRegistration& provider : Providers(qor::objectmodel::ImplementationTypes(*impl), iid)) {
    // A fresh request for each provider, so an extension left by a failed attempt is not mistaken
    // for the next one's.
    SingleUseRequest request{impl, provider.extensionMeta};
    void* given = nullptr;
    {
      SingleUseScope scope(request);
      given = provider.entry(impl, nullptr);
    }
    if (!given) {
      // The entry can make an extension and still give nothing, for instance when it lacks the
      // interface. The object never adopted it, so it has to be destroyed here.
      if (request.made) Destroy(request.made);
      continue;
    }
    // An entry that makes its extension without ToCreateBOA gives a plain counted interface.
    return {given, request.made};
  }
  return {};
}

void QORObjectModelInternals::DestroySingleUseExtension(QORBaseUnknown* extension) {
  auto* made = dynamic_cast<QORExtension*>(extension);
  if (!made) return;
  // The holder's reference keeps the object whole while its extension goes.
  QORBaseUnknown* object = made->_extended;
  // `object` was read beforehand because the field goes with the extension. Release comes last, as
  // it may end the object.
  Destroy(made);
  if (object) object->Release();
}

HRESULT QORObjectModelInternals::QueryExtension(QORBaseUnknown& object, const QORIID& iid, void** out,
                                                const QORMetaClass* onlyExtension) {
  for (const ExtensionRegistration& provider : Providers(qor::objectmodel::ImplementationTypes(object), iid)) {
    // The filter comes before the entry call, so no extension of another meta-class is made as a
    // side effect.
    if (onlyExtension && provider.extensionMeta != onlyExtension) continue;
    // Looking for a kept extension first avoids calling the entry again. If it lacks the
    // interface, the next provider gets its turn.
    if (QORBaseUnknown* cached = CachedExtension(object, provider.extensionMeta)) {
      if ((*out = InterfaceOf(cached, iid))) return S_OK;
      continue;
    }
    void* given = provider.entry(&object, nullptr);
    if (!given) continue;
    // Looks again because an entry that went through ToCreateBOA has left its extension with the
    // object; finding one here tells the two kinds of entry apart.
    QORBaseUnknown* made = CachedExtension(object, provider.extensionMeta);
    if (!made) {
      // The entry made its extension without ToCreateBOA: its pointer is the registered interface.
      *out = given;
      return S_OK;
    }
    // The entry's reference counts on the object, like every reference to its extensions.
    if (void* answer = iid.cast ? iid.cast(made) : nullptr) {
      *out = answer;
      return S_OK;
    }
    // The entry gave a reference, but the extension cannot be cast to `iid`. The reference is
    // returned before the next provider is tried, or the object would never die.
    object.Release();
  }
  return E_NOINTERFACE;
}

void QORDeclareImplementationType(const char* className, const char* typeName) {
  if (!className || !*className || !typeName || !*typeName) return;
  // Done before the mutex is taken, so the dictionary is not locked during the call.
  qor::objectmodel::KnowTypeName(typeName);
  Dictionary& dictionary = TheDictionary();
  std::lock_guard lock(dictionary.mutex);
  AppendUnique(dictionary.declaredTypes[className], typeName);
}

namespace qor::objectmodel {

std::vector<std::string> ImplementationTypes(const QORBaseUnknown& object) {
  // The object and its meta-classes are asked before the mutex is taken; only the declared types
  // need it.
  std::vector<std::string> classes;
  if (const char* name = object.IsA()) classes.emplace_back(name);
  for (const QORMetaClass* meta = object.GetMetaObject(); meta; meta = meta->GetBaseMetaClass())
    AppendUnique(classes, meta->GetClassName());

  std::vector<std::string> types;
  Dictionary& dictionary = TheDictionary();
  std::lock_guard lock(dictionary.mutex);
  // Each class is followed by its own declared types before its base comes. If D derives from B, D
  // is declared as T, and B as U and T, the result is D, T, B, U.
  for (const std::string& name : classes) {
    AppendUnique(types, name);
    auto declared = dictionary.declaredTypes.find(name);
    if (declared == dictionary.declaredTypes.end()) continue;
    for (const std::string& type : declared->second)
      AppendUnique(types, type);
  }
  return types;
}

void AddDictionaryResetHook(void (*hook)()) {
  if (!hook) return;
  Dictionary& dictionary = TheDictionary();
  std::lock_guard lock(dictionary.mutex);
  if (std::find(dictionary.resetHooks.begin(), dictionary.resetHooks.end(), hook) == dictionary.resetHooks.end())
    dictionary.resetHooks.push_back(hook);
}

} // namespace qor::objectmodel

namespace qor {

QORBaseUnknown* CreateByName(const char* className) {
  if (!className) return nullptr;
  // The factory is copied out and called after the mutex is released, since a factory that creates
  // further objects by name would otherwise lock it twice.
  QORClassFactory factory = nullptr;
  {
    Dictionary& dictionary = TheDictionary();
    std::lock_guard lock(dictionary.mutex);
    auto found = dictionary.factories.find(std::string_view(className));
    if (found != dictionary.factories.end()) factory = found->second;
  }
  QORBaseUnknown* made = factory ? factory() : nullptr;
  // Records the name asked for, which may differ from the object's IsA when a factory is
  // registered under another name.
  if (made) QORObjectModelInternals::Extras(*made).createdUnder = className;
  return made;
}

std::string CreatedUnderName(const QORBaseUnknown& object) {
  // Reads the extras without making them, so asking costs an object nothing; without extras the
  // answer is the empty name.
  const QORObjectExtras* extras = QORObjectModelInternals::ExtrasIfAny(object);
  return extras ? extras->createdUnder : std::string();
}

bool IsClassRegistered(const char* className) {
  if (!className) return false;
  Dictionary& dictionary = TheDictionary();
  std::lock_guard lock(dictionary.mutex);
  return dictionary.factories.count(std::string_view(className)) != 0;
}

std::vector<std::string> RegisteredClassNames() {
  Dictionary& dictionary = TheDictionary();
  std::lock_guard lock(dictionary.mutex);
  std::vector<std::string> names;
  names.reserve(dictionary.factories.size());
  // The map is ordered by key, so the names come out sorted and not in registration order.
  for (const auto& [name, factory] : dictionary.factories)
    names.push_back(name);
  return names;
}

SingleUseParts MakeSingleUseExtension(QORBaseUnknown* object, const QORIID& iid) {
  if (!object) return {};
  return QORObjectModelInternals::MakeSingleUseExtension(*object, iid);
}

void DestroySingleUseExtension(QORBaseUnknown* extension) {
  QORObjectModelInternals::DestroySingleUseExtension(extension);
}

bool HasExtension(const char* typeName, const QORIID& iid) {
  if (!typeName) return false;
  // Only `typeName` itself is matched. Base classes and declared types are not added, unlike in
  // the lookup for an object, and no extension is made.
  return !Providers({typeName}, iid).empty();
}

void ResetClassDictionary() {
  // Hooks are copied and run after the mutex is released, so a hook may use the dictionary itself.
  std::vector<void (*)()> hooks;
  {
    Dictionary& dictionary = TheDictionary();
    std::lock_guard lock(dictionary.mutex);
    // Extensions already made stay with their objects, but QueryExtension reaches them only
    // through a registration, so it does not find them until their meta-class is registered again.
    dictionary.extensions.clear();
    dictionary.factories.clear();
    dictionary.owners.clear();
    hooks = dictionary.resetHooks;
  }
  // Runs before the hooks, so a hook that loads a module again gets its table walked.
  objectmodel::ForgetRegisteredModules();
  for (auto hook : hooks)
    hook();
}

} // namespace qor
