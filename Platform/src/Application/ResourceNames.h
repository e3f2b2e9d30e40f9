// Resource lookup by name: refuses names that are paths and builds the file paths of catalogs and
// styles under the resource folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qor::framework {

/// True when `name` can name a resource: not empty, no '/' or '\\', no "..".
bool IsPlainResourceName(std::string_view name);

/// catalogs/<locale>/<catalog>.zcat in the resource folder when it is there, else in the folder of
/// the first loaded module that has it (LoadedModuleFolders); the resource folder's path when no
/// folder has it. No check of the names.
std::filesystem::path CatalogFilePath(const std::string& locale, const std::string& catalog);
/// styles/<style>.zstyle, looked up as a catalog is. No check of the name.
std::filesystem::path StyleFilePath(const std::string& style);

/// `text` without spaces, tabs and carriage returns at both ends.
std::string_view TrimBlanks(std::string_view text);

} // namespace qor::framework
