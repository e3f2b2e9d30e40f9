// The module loader: opens module libraries and walks each one's registration table once.
#include "Platform/ModuleLoader.h"

#include "Framework/QORDictionary.h"
#include "ObjectModel/ObjectModelInternals.h"
#include "Platform/Settings.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>

namespace {

struct LoadedModule {
  void* library = nullptr;
  QOROMModule* module = nullptr;
  bool registered = false;
};

struct Modules {
  std::recursive_mutex mutex;
  std::vector<QOROMModule*> built; // every module object alive, in the order they were built
  std::map<std::string, LoadedModule> loaded;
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
  const char* error = dlerror();
  return error ? error : "unknown reason";
}

/// The module object built while `name` was opened: the one of that name, else the first.
QOROMModule* PickModule(const std::vector<QOROMModule*>& candidates, const std::string& name) {
  for (QOROMModule* module : candidates) {
    if (module->GetName() && name == module->GetName()) return module;
  }
  return candidates.empty() ? nullptr : candidates.front();
}

/// A library opened before under another name: opening it again built no module object.
const LoadedModule* LoadedWithLibrary(const Modules& modules, void* library) {
  for (const auto& [name, loaded] : modules.loaded) {
    if (loaded.library == library && loaded.module) return &loaded;
  }
  return nullptr;
}

bool HasTable(const QOROMModuleInfo& info) {
  return info.tableBegin && info.tableEnd && info.tableBegin <= info.tableEnd;
}

/// Calls one registration entry; an empty answer means it succeeded.
std::string RunEntry(QORRegistrationFunction entry) {
  try {
    if (!entry()) return "returned no module object";
    return {};
  } catch (const std::exception& error) {
    return std::string("raised: ") + error.what();
  } catch (...) {
    return "raised an exception";
  }
}

qor::ModuleLoadResult WalkTable(const std::string& name, const QOROMModule& module) {
  const QOROMModuleInfo& info = module.GetInfo();
  qor::ModuleLoadResult result;
  std::ostringstream failures;
  int position = 0;
  for (const QORRegistrationFunction* entry = info.tableBegin; entry != info.tableEnd; ++entry, ++position) {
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

std::vector<std::filesystem::path> ModuleFolders() {
  std::vector<std::filesystem::path> folders;
  std::stringstream list(qor::Settings().modulePath.string());
  std::string folder;
  while (std::getline(list, folder, ':')) {
    if (!folder.empty()) folders.emplace_back(folder);
  }
  return folders;
}

} // namespace

QOROMModule::QOROMModule(const QOROMModuleInfo& info) : _info(info) {
  Modules& modules = TheModules();
  std::lock_guard lock(modules.mutex);
  modules.built.push_back(this);
}

QOROMModule::~QOROMModule() {
  Modules& modules = TheModules();
  std::lock_guard lock(modules.mutex);
  modules.built.erase(std::remove(modules.built.begin(), modules.built.end(), this), modules.built.end());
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
    if (std::filesystem::exists(candidate, error)) return LoadModuleFile(name, candidate.string());
    searched += (searched.empty() ? "" : ", ") + folder.string();
  }
  {
    Modules& modules = TheModules();
    std::lock_guard lock(modules.mutex);
    auto loaded = modules.loaded.find(name);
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

  if (known == modules.loaded.end() || !known->second.module) {
    const std::size_t builtBefore = modules.built.size();
    dlerror();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return Failure("module " + name + ": cannot load " + path + ": " + LastLoaderError());
    std::vector<QOROMModule*> fresh(modules.built.begin() + static_cast<std::ptrdiff_t>(builtBefore),
                                    modules.built.end());
    LoadedModule opened{library, PickModule(fresh, name), false};
    if (!opened.module) {
      if (const LoadedModule* before = LoadedWithLibrary(modules, library)) opened = *before;
    }
    if (!opened.module) {
      dlclose(library);
      return Failure("module " + name + ": " + path + " has no registration table (it built no module object)");
    }
    known = modules.loaded.insert_or_assign(name, opened).first;
    if (opened.registered) return {true, {}, 0};
  }

  LoadedModule& loaded = known->second;
  if (!HasTable(loaded.module->GetInfo())) return Failure("module " + name + ": its registration table has no bounds");
  // Marked first: whatever the entries do, none of them is called a second time.
  loaded.registered = true;
  return WalkTable(name, *loaded.module);
}

} // namespace qor

namespace qor::objectmodel {

void ForgetRegisteredModules() {
  Modules& modules = TheModules();
  std::lock_guard lock(modules.mutex);
  for (auto& [name, loaded] : modules.loaded)
    loaded.registered = false;
}

} // namespace qor::objectmodel
