// Resource lookup by name under the platform's resource folder.
#include "Application/ResourceNames.h"

#include "Platform/Settings.h"

namespace qor::framework {

bool IsPlainResourceName(std::string_view name) {
  if (name.empty()) return false;
  if (name.find_first_of("/\\") != std::string_view::npos) return false;
  return name.find("..") == std::string_view::npos;
}

std::filesystem::path CatalogFilePath(const std::string& locale, const std::string& catalog) {
  return Settings().resourceDir / "catalogs" / locale / (catalog + ".zcat");
}

std::filesystem::path StyleFilePath(const std::string& style) {
  return Settings().resourceDir / "styles" / (style + ".zstyle");
}

std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view blanks = " \t\r";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

} // namespace qor::framework
