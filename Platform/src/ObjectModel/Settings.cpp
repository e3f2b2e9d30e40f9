// The process's settings, the current session's, and the folders found beside the running program.
#include "Platform/Settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <system_error>

namespace qor {
namespace {

/// The folder of the running program; the current folder when /proc does not tell.
std::filesystem::path ProgramFolder() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // The error_code overloads report failure through `error` instead of throwing; if even the
  // current folder cannot be read, the result is an empty path.
  if (error || program.empty()) return std::filesystem::current_path(error);
  return program.parent_path();
}

// With the program in /opt/app/bin, "../share/zundrel" gives /opt/app/share/zundrel.
// weakly_canonical resolves links in the part that exists, so a folder that is not there still
// gets a path; when it fails, the ".." is folded by text alone.
std::filesystem::path Beside(const std::filesystem::path& relative) {
  std::error_code error;
  std::filesystem::path folder = ProgramFolder() / relative;
  std::filesystem::path clean = std::filesystem::weakly_canonical(folder, error);
  return error ? folder.lexically_normal() : clean;
}

/// "fr_FR.UTF-8" -> "fr".
std::string LanguageOf(const char* lang) {
  std::string language;
  // A null `lang`, as getenv gives for an unset variable, yields an empty string. The cast to
  // unsigned char matters because tolower is undefined for negative values.
  for (const char* c = lang; c && *c && *c != '_' && *c != '.' && *c != '@'; ++c)
    language += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  return language;
}

/// ZUNDREL_LOCK_TIMEOUT in seconds; the default when it is unset or no number from 0 to a day.
std::chrono::milliseconds LockTimeoutFromEnvironment() {
  const char* text = std::getenv("ZUNDREL_LOCK_TIMEOUT");
  if (!text || !*text) return kDefaultLockTimeout;
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  if (*end != '\0' || !(seconds >= 0.0 && seconds <= 86400.0)) return kDefaultLockTimeout;
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0 + 0.5));
}

PlatformSettings InitialSettings() {
  PlatformSettings settings;
  settings.lockTimeout = LockTimeoutFromEnvironment();
  settings.resourceDir = DefaultResourceDir();
  settings.modulePath = DefaultModulePath();
  return settings;
}

const SessionSettings* g_currentSession = nullptr;

} // namespace

PlatformSettings& Settings() {
  static PlatformSettings settings = InitialSettings();
  return settings;
}

const SessionSettings& CurrentSessionSettings() {
  static const SessionSettings none;
  return g_currentSession ? *g_currentSession : none;
}

// Keeps the pointer, not a copy: the object must stay alive until another call replaces it. Null
// brings back the empty default settings.
void SetCurrentSessionSettings(const SessionSettings* settings) {
  g_currentSession = settings;
}

std::string ResolveLocale(const std::string& explicitChoice) {
  if (!explicitChoice.empty()) return explicitChoice;
  // As the C library chooses the language of messages: the first of these that is set and not
  // empty decides, even when it names a language without catalogs.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    const std::string language = LanguageOf(value);
    return language == "fr" ? language : "en";
  }
  return "en";
}

std::filesystem::path DefaultResourceDir() {
  std::filesystem::path beside = Beside("../share/zundrel");
#ifdef ZUNDREL_SOURCE_DIR
  std::error_code error;
  if (!std::filesystem::is_directory(beside, error)) return std::filesystem::path(ZUNDREL_SOURCE_DIR) / "resources";
#endif
  return beside;
}

std::filesystem::path DefaultModulePath() {
  return Beside("../lib/zundrel/modules");
}

} // namespace qor
