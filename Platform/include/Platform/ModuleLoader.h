// Loads module libraries at run time and walks their registration tables.
#pragma once

#include "Framework/QORTypes.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qor {

struct ModuleLoadResult {
  bool ok = false;
  /// What went wrong, naming the module and the reason (empty when ok).
  std::string message;
  /// Number of registration entries called.
  int registrations = 0;
};

/// Opens lib<name>.so from the module path (Settings().modulePath, then the folders given), walks
/// its registration table once and calls each non-null entry once. Loading a module twice does
/// nothing the second time (ok, 0 registrations), even when a registration failed the first time
/// (a null answer or an exception: not ok, with the entry named in the message). The library stays
/// open for the process. Never aborts the process.
QOR_PLATFORM_API ModuleLoadResult LoadModule(const std::string& name);
/// The same for a library file given by path.
QOR_PLATFORM_API ModuleLoadResult LoadModuleFile(const std::string& name, const std::string& path);
/// Loads every module library of the module path: each file lib<Name>.so of each folder, in name
/// order within a folder, as LoadModule would; a name found in an earlier folder hides the same
/// name further on, and a folder that does not exist holds nothing. Every library is tried, even
/// after a failure: ok only when at least one was found and each loaded, with the failures named
/// in the message (or the folders searched when none was found); registrations add up.
QOR_PLATFORM_API ModuleLoadResult LoadEveryModule();
/// The folders of the module libraries opened so far, once each, in the order they were first
/// opened. A module's catalogs and styles are looked up there, after the resource folder.
QOR_PLATFORM_API std::vector<std::filesystem::path> LoadedModuleFolders();

} // namespace qor
