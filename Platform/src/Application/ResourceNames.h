// Resource lookup by name: refuses names that are paths and builds the file paths of catalogs and
// styles under the resource folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qor::framework {

/// True when `name` can name a resource: not empty, no '/' or '\\', no "..".
bool IsPlainResourceName(std::string_view name);

/// <resourceDir>/catalogs/<locale>/<catalog>.zcat (no check of the names).
std::filesystem::path CatalogFilePath(const std::string& locale, const std::string& catalog);
/// <resourceDir>/styles/<style>.zstyle (no check of the name).
std::filesystem::path StyleFilePath(const std::string& style);

/// `text` without spaces, tabs and carriage returns at both ends.
std::string_view TrimBlanks(std::string_view text);

} // namespace qor::framework
