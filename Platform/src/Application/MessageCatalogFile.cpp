// Reader of message catalog files.
#include "Application/MessageCatalogFile.h"

#include "Application/ResourceNames.h"
#include "Application/TextLines.h"

#include <fstream>
#include <sstream>
#include <string_view>

namespace qor::framework {
namespace {

// Turns catalog text into a map of entries and a list of problems. Reading a file loads all of it
// and hands it to the parser, which drops comments and blanks, splits what is left at the equals
// sign, then trims and unescapes the text. Bad lines are noted with their number and parsing goes
// on.
std::string Unescape(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is kept as it stands.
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
  VisitLines(text, [&file](int lineNumber, std::string_view line) {
    if (IsCommentOrBlank(line)) return true;
    const std::size_t equal = line.find('=');
    const std::string_view key =
        equal == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(0, equal));
    // Catches both a line without an equals sign and one with nothing before it.
    if (key.empty()) {
      file.problems.push_back({lineNumber, "expected \"key = text\""});
      return true;
    }
    // Only the first equals sign splits, so "a = b = c" gives key "a" and text "b = c". Trimming
    // comes before unescaping, so a written "\n" at the end survives as a new line.
    const auto [where, added] = file.entries.emplace(std::string(key), Unescape(TrimBlanks(line.substr(equal + 1))));
    if (!added) file.problems.push_back({lineNumber, "key \"" + where->first + "\" is given twice"});
    return true;
  });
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
