// The platform's settings: where the program finds its files, chosen once when it starts, and what
// each session chooses for itself (its locale and its overrides of the model's switches).
#pragma once

#include "Framework/QORTypes.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qor {

/// The largest model file loaded unless the settings say otherwise: 2 GiB, some ten million
/// parameters (a product of a million is about 160 MB).
inline constexpr std::uint64_t kDefaultMaxModelBytes = std::uint64_t{2} << 30;

/// How long a session waits for another one's lock on a repository before it gives up, on SQLite
/// and PostgreSQL alike: commits are short, so only a stuck session holds one that long.
inline constexpr std::chrono::milliseconds kDefaultLockTimeout{60'000};

/// Where the program finds its files and what it may load: one set per process, set when it starts
/// (the interactive thread only).
struct PlatformSettings {
  /// Holds catalogs/<locale>/<Catalog>.zcat and styles/<Style>.zstyle.
  std::filesystem::path resourceDir;
  /// Folders searched for module libraries (lib<Name>.so), in order: one folder, or several
  /// separated by ':'.
  std::filesystem::path modulePath;
  /// The largest model file `Product::Load` reads, in bytes; 0 for no limit.
  std::uint64_t maxModelBytes = kDefaultMaxModelBytes;
  /// How long a repository waits for a lock another session holds (SQLite's busy timeout,
  /// PostgreSQL's lock_timeout) before the statement fails; the environment's
  /// ZUNDREL_LOCK_TIMEOUT (seconds, such as 0.5) sets it when the program starts.
  std::chrono::milliseconds lockTimeout = kDefaultLockTimeout;
};

QOR_PLATFORM_API PlatformSettings& Settings();

/// What a session chooses for itself. The session that loaded a model owns its settings; the
/// platform answers with those of the current session.
struct SessionSettings {
  /// "en", "fr" or "keys".
  std::string locale = "en";
  /// Overrides of the model's settings (journal `set` lines); unset: the model's own answer.
  std::optional<bool> displayBO;
  std::optional<bool> parameterReorder;
};

/// The settings of the current session; when no session is current, those a SessionSettings holds
/// as made (en, no override).
QOR_PLATFORM_API const SessionSettings& CurrentSessionSettings();
/// Makes `settings` those of the current session (borrowed: the session that owns them makes them
/// current and gives them back, with null, before they go).
QOR_PLATFORM_API void SetCurrentSessionSettings(const SessionSettings* settings);

/// The locale to use: `explicitChoice` when not empty, else the language of the first of LC_ALL,
/// LC_MESSAGES and LANG that is set and not empty, when it is fr or en; else "en".
QOR_PLATFORM_API std::string ResolveLocale(const std::string& explicitChoice);

/// Folders beside the running program: <bin>/../share/zundrel (installed) or the source tree's
/// resources/ (build tree, found through the ZUNDREL_SOURCE_DIR compiled into the build only as a
/// fallback); and <bin>/../lib/zundrel/modules or the build tree's module folder.
QOR_PLATFORM_API std::filesystem::path DefaultResourceDir();
QOR_PLATFORM_API std::filesystem::path DefaultModulePath();

} // namespace qor
