// The site's files (pages, scripts, styles, pictures), read once when the server starts from the
// folder installed with the program. A request names a file by its name alone, looked up among
// those read: no request ever becomes a path on the disk.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zundrel::web {

struct SiteFile {
  std::string content;
  std::string contentType;
};

class SiteFiles {
public:
  /// Reads the files of `folder` whose names are of lower-case letters, digits and '-' with one
  /// of the extensions served (.html .css .js .svg .png); false with `error` when the folder, or
  /// one of `required`, is missing.
  bool Read(const std::filesystem::path& folder, std::string& error);
  /// The file named `name`, or null.
  const SiteFile* Find(std::string_view name) const;

private:
  std::map<std::string, SiteFile, std::less<>> _files;
};

} // namespace zundrel::web
