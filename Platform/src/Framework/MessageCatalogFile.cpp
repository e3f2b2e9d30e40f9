// Reader of message catalog files.
#include "Framework/MessageCatalogFile.h"

#include "Framework/ResourceNames.h"

#include <fstream>
#include <sstream>
#include <string_view>

namespace qor::framework {
namespace {

// Reads "key = text" lines into a catalog's entries, collecting problems with their line numbers
// instead of stopping at the first. ReadCatalogFile loads the whole file and passes it to
// ParseCatalogText, which trims each text before unescaping it here. A backslash followed by n
// becomes a line end and a doubled backslash a single one; any other backslash, even a final one,
// stays as written.
std::string Unescape(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool escapes = text[i] == '\\' && i + 1 < text.size();
    if (escapes && text[i + 1] == 'n') {
      result += '\n';
      ++i;
    } else if (escapes && text[i + 1] == '\\') {
      result += '\\';
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

bool IsCommentOrBlank(std::string_view line) {
  const std::string_view trimmed = TrimBlanks(line);
  return trimmed.empty() || trimmed.front() == '#';
}

} // namespace

CatalogFile ParseCatalogText(const std::string& text) {
  CatalogFile file;
  file.found = true;
  std::string_view rest(text);
  // Left in place, the byte-order mark would become part of the first line.
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  int lineNumber = 0;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ++lineNumber;
    if (IsCommentOrBlank(line)) continue;
    const std::size_t equal = line.find('=');
    const std::string_view key =
        equal == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(0, equal));
    // Covers both a line without '=' and one with nothing before it.
    if (key.empty()) {
      file.problems.push_back({lineNumber, "expected \"key = text\""});
      continue;
    }
    // Only the first '=' separates, so a text may contain more. For a repeated key, emplace keeps
    // the first text and the later line is reported.
    const auto [where, added] = file.entries.emplace(std::string(key), Unescape(TrimBlanks(line.substr(equal + 1))));
    if (!added) file.problems.push_back({lineNumber, "key \"" + where->first + "\" is given twice"});
  }
  return file;
}

CatalogFile ReadCatalogFile(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) return {};
  std::ostringstream content;
  content << stream.rdbuf();
  return ParseCatalogText(content.str());
}

} // namespace qor::framework
