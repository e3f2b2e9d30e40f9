// Resource lookup by name under the platform's resource folder.
#include "Application/ResourceNames.h"

#include "Platform/ModuleLoader.h"
#include "Platform/Settings.h"

#include <system_error>

namespace qor::framework {
namespace {

/// `relative` in the resource folder when it is there, else beside the first loaded module that
/// has it; the resource folder's path when none has it.
std::filesystem::path FindResource(const std::filesystem::path& relative) {
  std::filesystem::path inResources = Settings().resourceDir / relative;
  std::error_code error;
  if (std::filesystem::is_regular_file(inResources, error)) return inResources;
  for (const std::filesystem::path& folder : LoadedModuleFolders()) {
    std::filesystem::path besideModule = folder / relative;
    if (std::filesystem::is_regular_file(besideModule, error)) return besideModule;
  }
  return inResources;
}

} // namespace

bool IsPlainResourceName(std::string_view name) {
  if (name.empty()) return false;
  if (name.find_first_of("/\\") != std::string_view::npos) return false;
  return name.find("..") == std::string_view::npos;
}

std::filesystem::path CatalogFilePath(const std::string& locale, const std::string& catalog) {
  return FindResource(std::filesystem::path("catalogs") / locale / (catalog + ".zcat"));
}

std::filesystem::path StyleFilePath(const std::string& style) {
  return FindResource(std::filesystem::path("styles") / (style + ".zstyle"));
}

std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view blanks = " \t\r";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

} // namespace qor::framework
