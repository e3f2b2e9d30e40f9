// Process-wide settings of the platform: locale, resource folder, module path, model switches.
#pragma once

#include "Framework/QORTypes.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qor {

/// The largest model file loaded unless the settings say otherwise: 2 GiB, some ten million
/// parameters (a product of a million is about 160 MB).
inline constexpr std::uint64_t kDefaultMaxModelBytes = std::uint64_t{2} << 30;

struct PlatformSettings {
  /// "en", "fr" or "keys".
  std::string locale = "en";
  /// Holds catalogs/<locale>/<Catalog>.zcat and styles/<Style>.zstyle.
  std::filesystem::path resourceDir;
  /// Folders searched for module libraries (lib<Name>.so), in order: one folder, or several
  /// separated by ':'.
  std::filesystem::path modulePath;
  /// Overrides of the model's settings (journal `set` lines); unset: the model's own answer.
  std::optional<bool> displayBO;
  std::optional<bool> parameterReorder;
  /// The largest model file `Product::Load` reads, in bytes; 0 for no limit.
  std::uint64_t maxModelBytes = kDefaultMaxModelBytes;
};

/// The settings in force (one set per process; the interactive thread only).
QOR_PLATFORM_API PlatformSettings& Settings();

/// The locale to use: `explicitChoice` when not empty, else the language of LANG when it is one
/// of en/fr, else "en".
QOR_PLATFORM_API std::string ResolveLocale(const std::string& explicitChoice);

/// Folders beside the running program: <bin>/../share/zundrel (installed) or the source tree's
/// resources/ (build tree, found through the ZUNDREL_SOURCE_DIR compiled into the build only as a
/// fallback); and <bin>/../lib/zundrel/modules or the build tree's module folder.
QOR_PLATFORM_API std::filesystem::path DefaultResourceDir();
QOR_PLATFORM_API std::filesystem::path DefaultModulePath();

} // namespace qor
