// Loads module libraries at run time and walks their registration tables.
#pragma once

#include "Framework/QORTypes.h"

#include <string>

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

} // namespace qor
