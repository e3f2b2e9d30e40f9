// The module loader: opens module libraries and walks each one's registration table once.
#include "Platform/ModuleLoader.h"

#include "Framework/QORDiagnostics.h"
#include "Framework/QORDictionary.h"
#include "ObjectModel/ObjectModelInternals.h"
#include "Platform/Settings.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

namespace {

// What was opened under one name. `module` turns null when the module object is destroyed, while
// `registered` tells whether the table's walk was begun, so the two change independently.
struct LoadedModule {
  void* library = nullptr;
  QOROMModule* module = nullptr;
  bool registered = false;
};

struct Modules {
  // Recursive because LoadModuleFile holds it across dlopen, where a library's static module
  // object runs the QOROMModule constructor, which locks it again on the same thread. A
  // registration entry that loads another module does the same.
  std::recursive_mutex mutex;
  std::vector<QOROMModule*> built; // every module object alive, in the order they were built
  std::map<std::string, LoadedModule> loaded;
  std::vector<std::filesystem::path> folders; // of the libraries opened, once each
};

Modules& TheModules() {
  return qor::objectmodel::ProcessLived<Modules>();
}

qor::ModuleLoadResult Failure(std::string message) {
  qor::ModuleLoadResult result;
  result.message = std::move(message);
  return result;
}

std::string LastLoaderError() {
  // dlerror gives null when nothing failed since it was last called, and calling it clears the
  // error.
  const char* error = dlerror();
  return error ? error : "unknown reason";
}

/// The module object built while `name` was opened: the one of that name, else the first.
QOROMModule* PickModule(const std::vector<QOROMModule*>& candidates, const std::string& name) {
  // The fallback to the first candidate lets a misnamed module load all the same;
  // ReportMisnamedModule then reports it.
  for (QOROMModule* module : candidates) {
    if (module->GetName() && name == module->GetName()) return module;
  }
  return candidates.empty() ? nullptr : candidates.front();
}

/// A module object whose name is not its file's: the platform goes by the file, which the module's
/// own messages and resources then contradict.
void ReportMisnamedModule(const std::string& name, const std::string& path, const QOROMModule& module) {
  const char* own = module.GetName();
  if (own && name == own) return;
  const std::string message = "module " + name + ": " + std::filesystem::path(path).filename().string() +
                              " builds the module object \"" + (own ? own : "") +
                              "\"; a module object is named like its library (lib" + name + ".so)";
  CheckFailure__(message.c_str(), "QOROMModule", __LINE__);
}

/// A library opened before under another name: opening it again built no module object.
const LoadedModule* LoadedWithLibrary(const Modules& modules, void* library) {
  for (const auto& [name, loaded] : modules.loaded) {
    // dlopen returns the same handle for a library that is already open, so equal handles mean the
    // same library. Entries whose module object is gone are passed over.
    if (loaded.library == library && loaded.module) return &loaded;
  }
  return nullptr;
}

bool HasTable(const QOROMModuleInfo& info) {
  // An empty table, with both bounds equal, is accepted. Bounds in the wrong order are not, as the
  // walk steps forward until it meets `tableEnd` exactly.
  return info.tableBegin && info.tableEnd && info.tableBegin <= info.tableEnd;
}

/// Calls one registration entry; an empty answer means it succeeded.
std::string RunEntry(QORRegistrationFunction entry) {
  // An exception becomes text here, so one failing entry does not keep the rest of the table from
  // running.
  try {
    if (!entry()) return "returned no module object";
    return {};
  } catch (const std::exception& error) {
    return std::string("raised: ") + error.what();
  } catch (...) {
    return "raised an exception";
  }
}

// Both are empty outside a walk, and per thread, so code asking from another thread does not see
// this walk's module.
thread_local std::string registeringModule;
thread_local std::filesystem::path registeringFolder;

/// Names `module`, whose library lies in `folder`, as the one registering for the scope's life.
class RegisteringScope {
public:
  // The previous values are kept because walks nest: when an entry of A loads B, the name goes
  // from A to B and back to A once B's table is done.
  RegisteringScope(const std::string& module, const std::filesystem::path& folder)
      : _previous(std::exchange(registeringModule, module)), _previousFolder(std::exchange(registeringFolder, folder)) {
  }
  ~RegisteringScope() {
    registeringModule = std::move(_previous);
    registeringFolder = std::move(_previousFolder);
  }
  RegisteringScope(const RegisteringScope&) = delete;
  RegisteringScope& operator=(const RegisteringScope&) = delete;

private:
  std::string _previous;
  std::filesystem::path _previousFolder;
};

std::filesystem::path FolderOf(const std::string& path);

qor::ModuleLoadResult WalkTable(const std::string& name, const std::string& path, const QOROMModule& module) {
  const QOROMModuleInfo& info = module.GetInfo();
  // Must live through the whole loop, as the entries may ask RegisteringModule and
  // RegisteringModuleFolder for whom they run.
  const RegisteringScope registering(name, FolderOf(path));
  qor::ModuleLoadResult result;
  std::ostringstream failures;
  int position = 0;
  for (const QORRegistrationFunction* entry = info.tableBegin; entry != info.tableEnd; ++entry, ++position) {
    // Null slots are skipped but still move `position`, so a message names the true place in the
    // table. For {f, null, g} with g failing, the count is 2 and the message says "entry 2".
    if (!*entry) continue;
    ++result.registrations;
    std::string failure = RunEntry(*entry);
    if (failure.empty()) continue;
    failures << (failures.tellp() > 0 ? "; " : "") << "entry " << position << " " << failure;
  }
  result.ok = failures.tellp() == 0;
  if (!result.ok) result.message = "module " + name + ": failed registration: " + failures.str();
  return result;
}

/// The folder of the library file `path`, absolute, for the resource lookup.
std::filesystem::path FolderOf(const std::string& path) {
  std::error_code error;
  // Normalized by its text alone: "/opt/a/../b/libX.so" gives "/opt/b". Links are not resolved, so
  // one folder reached by two paths counts as two.
  std::filesystem::path folder = std::filesystem::absolute(std::filesystem::path(path), error).parent_path();
  return error ? std::filesystem::path(path).parent_path() : folder.lexically_normal();
}

void RememberFolder(Modules& modules, const std::string& path) {
  std::filesystem::path folder = FolderOf(path);
  if (std::find(modules.folders.begin(), modules.folders.end(), folder) == modules.folders.end())
    modules.folders.push_back(std::move(folder));
}

/// The module libraries of `folder` (lib<Name>.so, regular files or links to them) by name, in name
/// order; none when the folder cannot be read.
std::vector<std::pair<std::string, std::filesystem::path>> ModuleFilesIn(const std::filesystem::path& folder) {
  constexpr std::string_view prefix = "lib";
  constexpr std::string_view suffix = ".so";
  std::vector<std::pair<std::string, std::filesystem::path>> files;
  std::error_code error;
  // The error code forms are used so that an unreadable folder ends the loop rather than throwing.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::string fileName = entry->path().filename().string();
    // Leaves out "lib.so", whose name would be empty, and makes sure that prefix and suffix do not
    // overlap.
    if (fileName.size() <= prefix.size() + suffix.size()) continue;
    if (!fileName.starts_with(prefix) || !fileName.ends_with(suffix)) continue;
    // An error code of its own: a dangling link is skipped without ending the walk through the
    // folder.
    std::error_code kindError;
    if (!entry->is_regular_file(kindError)) continue;
    // "libCore.so" has 10 characters, less 3 and 3, which leaves the 4 of "Core".
    files.emplace_back(fileName.substr(prefix.size(), fileName.size() - prefix.size() - suffix.size()), entry->path());
  }
  // A directory is listed in no particular order; sorting makes modules load in the same order on
  // each run.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::filesystem::path> ModuleFolders() {
  std::vector<std::filesystem::path> folders;
  std::stringstream list(qor::Settings().modulePath.string());
  std::string folder;
  while (std::getline(list, folder, ':')) {
    // Doubled or outer colons give empty pieces, which are dropped rather than taken for the
    // current folder.
    if (!folder.empty()) folders.emplace_back(folder);
  }
  return folders;
}

} // namespace

QOROMModule::QOROMModule(const QOROMModuleInfo& info) : _info(info) {
  Modules& modules = TheModules();
  std::lock_guard lock(modules.mutex);
  // Appending at the end matters: LoadModuleFile takes everything past the former size as built by
  // the library it just opened.
  modules.built.push_back(this);
}

QOROMModule::~QOROMModule() {
  Modules& modules = TheModules();
  std::lock_guard lock(modules.mutex);
  modules.built.erase(std::remove(modules.built.begin(), modules.built.end(), this), modules.built.end());
  // Clears the pointers to this object so that none dangles. Several names may share it, hence no
  // stop at the first match. A later load of a name not marked registered then opens the library
  // again.
  for (auto& [name, loaded] : modules.loaded) {
    if (loaded.module == this) loaded.module = nullptr;
  }
}

namespace qor {

ModuleLoadResult LoadModule(const std::string& name) {
  const std::string fileName = "lib" + name + ".so";
  std::string searched;
  for (const std::filesystem::path& folder : ModuleFolders()) {
    std::filesystem::path candidate = folder / fileName;
    std::error_code error;
    // The first folder holding the file decides: if that library fails to load, later folders are
    // not tried.
    if (std::filesystem::exists(candidate, error)) return LoadModuleFile(name, candidate.string());
    searched += (searched.empty() ? "" : ", ") + folder.string();
  }
  {
    Modules& modules = TheModules();
    std::lock_guard lock(modules.mutex);
    auto loaded = modules.loaded.find(name);
    // A module registered earlier, from a path outside the module path for instance, counts as
    // loaded even though no folder has its file.
    if (loaded != modules.loaded.end() && loaded->second.registered) return {true, {}, 0};
  }
  return Failure("module " + name + ": " + fileName + " not found in the module path (" +
                 (searched.empty() ? std::string("empty") : searched) + ")");
}

ModuleLoadResult LoadModuleFile(const std::string& name, const std::string& path) {
  Modules& modules = TheModules();
  std::lock_guard lock(modules.mutex);
  auto known = modules.loaded.find(name);
  if (known != modules.loaded.end() && known->second.registered) return {true, {}, 0};

  // Skipped when the module object is still alive but unregistered, as after
  // ForgetRegisteredModules: its table is then walked again without opening the library.
  if (known == modules.loaded.end() || !known->second.module) {
    const std::size_t builtBefore = modules.built.size();
    // Drops any older error, so that LastLoaderError reports this dlopen.
    dlerror();
    // RTLD_NOW makes an unresolved symbol fail here, with a message, rather than at some later
    // call; RTLD_LOCAL keeps the library's symbols from resolving those of libraries opened later.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return Failure("module " + name + ": cannot load " + path + ": " + LastLoaderError());
    // With 3 modules built before and 5 after, the fresh ones are those at 3 and 4.
    std::vector<QOROMModule*> fresh(modules.built.begin() + static_cast<std::ptrdiff_t>(builtBefore),
                                    modules.built.end());
    RememberFolder(modules, path);
    LoadedModule opened{library, PickModule(fresh, name), false};
    if (!opened.module) {
      // Copies the `registered` mark along with the module, so a second name for an already
      // registered library returns below without running its table again.
      if (const LoadedModule* before = LoadedWithLibrary(modules, library)) opened = *before;
    }
    if (!opened.module) {
      dlclose(library);
      return Failure("module " + name + ": " + path + " has no registration table (it built no module object)");
    }
    ReportMisnamedModule(name, path, *opened.module);
    // Assigns as well as inserts, since an entry whose module object was destroyed may still stand
    // under this name.
    known = modules.loaded.insert_or_assign(name, opened).first;
    if (opened.registered) return {true, {}, 0};
  }

  // A reference, so that the mark lands in the map itself. An entry that asks for its own module
  // during the walk then gets the early success instead of starting the table over.
  LoadedModule& loaded = known->second;
  if (!HasTable(loaded.module->GetInfo())) return Failure("module " + name + ": its registration table has no bounds");
  // Marked first: whatever the entries do, none of them is called a second time.
  loaded.registered = true;
  return WalkTable(name, path, *loaded.module);
}

ModuleLoadResult LoadEveryModule() {
  ModuleLoadResult result;
  std::set<std::string> found;
  std::ostringstream failures;
  std::string searched;
  for (const std::filesystem::path& folder : ModuleFolders()) {
    searched += (searched.empty() ? "" : ", ") + folder.string();
    for (const auto& [name, file] : ModuleFilesIn(folder)) {
      // A name met in an earlier folder hides the later ones, the same precedence as in
      // LoadModule.
      if (!found.insert(name).second) continue;
      ModuleLoadResult loaded = LoadModuleFile(name, file.string());
      // Added for failed modules too, as their count covers the entries that were called. A
      // failure is collected and the remaining modules still load.
      result.registrations += loaded.registrations;
      if (!loaded.ok) failures << (failures.tellp() > 0 ? "; " : "") << loaded.message;
    }
  }
  if (found.empty()) {
    return Failure("no module library (lib<Name>.so) in the module path (" +
                   (searched.empty() ? std::string("empty") : searched) + ")");
  }
  result.ok = failures.tellp() == 0;
  result.message = failures.str();
  return result;
}

std::vector<std::filesystem::path> LoadedModuleFolders() {
  Modules& modules = TheModules();
  std::lock_guard lock(modules.mutex);
  // Returns a copy made under the lock, which later loads do not change.
  return modules.folders;
}

} // namespace qor

namespace qor::objectmodel {

const std::string& RegisteringModule() {
  // The reference is to the calling thread's own string, which changes when a walk begins or ends:
  // copy it to keep the name.
  return registeringModule;
}

const std::filesystem::path& RegisteringModuleFolder() {
  return registeringFolder;
}

void ForgetRegisteredModules() {
  Modules& modules = TheModules();
  std::lock_guard lock(modules.mutex);
  // Libraries and module objects stay in place, so the next LoadModuleFile for a name walks its
  // table again.
  for (auto& [name, loaded] : modules.loaded)
    loaded.registered = false;
}

} // namespace qor::objectmodel
