// The site's files, read into memory at start.
#include "SiteFiles.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace zundrel::web {

namespace {

// Loads a site folder into a map from file name to content and content type, and answers lookups
// from that map alone. Read passes each directory entry's name through KindOf, which both decides
// whether the file is served and gives its content type; other entries are skipped silently. Once
// the folder is read, Read uses Find to check that the required files are there. Read must
// therefore succeed before lookups can be relied on, and files changed on disk later are not seen.
struct Kind {
  std::string_view extension;
  std::string_view contentType;
};
constexpr std::array<Kind, 5> kKinds{{{".html", "text/html; charset=utf-8"},
                                      {".css", "text/css; charset=utf-8"},
                                      {".js", "text/javascript; charset=utf-8"},
                                      {".svg", "image/svg+xml"},
                                      {".png", "image/png"}}};
// What a page needs to work at all: a site folder without them is no site of this program's.
constexpr std::array<std::string_view, 4> kRequired{"products.html", "product.html", "sign-in.html", "site.js"};

// The extension starts at the first dot, so site.js gives .js, but site.min.js gives .min.js,
// which is not in the table and yields null. A name that starts with a dot, or has an upper-case
// letter or an underscore before it, yields null too.
const Kind* KindOf(const std::string& name) {
  const std::size_t dot = name.find('.');
  if (dot == 0 || dot == std::string::npos) return nullptr;
  const bool plain = std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dot),
                                 [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
  if (!plain) return nullptr;
  const std::string_view extension = std::string_view(name).substr(dot);
  for (const Kind& kind : kKinds)
    if (kind.extension == extension) return &kind;
  return nullptr;
}

} // namespace

bool SiteFiles::Read(const std::filesystem::path& folder, std::string& error) {
  std::error_code failure;
  std::filesystem::directory_iterator files(folder, failure);
  if (failure) {
    error = "no web site in " + folder.string() + " (" + failure.message() +
            "): zundrel serve reads its pages from the share/zundrel/web folder installed with it, or --site DIR";
    return false;
  }
  for (const std::filesystem::directory_entry& entry : files) {
    const std::string name = entry.path().filename().string();
    const Kind* kind = KindOf(name);
    // With an error code, a failed status query counts as not a regular file, so the entry is
    // skipped rather than throwing.
    if (!kind || !entry.is_regular_file(failure)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // A file that could not be opened ends the read with an error. An empty file passes: inserting
    // nothing marks `content` as failed, not `in`, and the file is kept with empty content.
    if (!in && !in.eof()) {
      error = "cannot read " + entry.path().string();
      return false;
    }
    _files[name] = SiteFile{content.str(), std::string(kind->contentType)};
  }
  for (std::string_view name : kRequired) {
    if (!Find(name)) {
      error = "the web site in " + folder.string() + " has no " + std::string(name) + "; is it this program's?";
      return false;
    }
  }
  return true;
}

// The pointer leads into the map, so it is good only while this object lives and keeps the entry.
// The map's transparent comparison finds a string_view without building a string.
const SiteFile* SiteFiles::Find(std::string_view name) const {
  const auto found = _files.find(name);
  return found == _files.end() ? nullptr : &found->second;
}

} // namespace zundrel::web
