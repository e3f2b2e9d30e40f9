// Reader of message catalog files (.zcat): one "key = text" entry a line.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qor::framework {

/// A problem found in a catalog file, with its line (from 1).
struct CatalogProblem {
  int line = 0;
  std::string message;
};

/// The entries of one catalog file. A malformed line or a repeated key is a problem; the line is
/// skipped (a repeated key keeps its first text) and the other entries stay usable.
struct CatalogFile {
  bool found = false;
  std::map<std::string, std::string> entries;
  std::vector<CatalogProblem> problems;
};

/// Reads `text` (a file's content). A UTF-8 byte order mark is ignored; "\n" in a text stands for
/// a new line and "\\" for a backslash.
CatalogFile ParseCatalogText(const std::string& text);

/// Reads the file at `path`; `found` is false (and nothing else is set) when it cannot be opened.
CatalogFile ReadCatalogFile(const std::string& path);

/// Why `key` of `catalog` has no text in the session's locale (QORMsgCatalog reads it so): the
/// catalog is not found or does not define the key. Empty when it has a text.
std::string WhyCatalogHasNoText(const std::string& catalog, const std::string& key);

} // namespace qor::framework
