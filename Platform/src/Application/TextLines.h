// Walks the lines of a resource file's text, as the catalog and style readers read them.
#pragma once

#include <string_view>

namespace qor::framework {

/// Calls `visit(number, line)` for each line of `text`, numbered from 1, without the line ends and
/// without a leading UTF-8 byte-order mark, until `visit` answers false. Answers the number of the
/// last line visited (0 for an empty text).
template <class Visit> int VisitLines(std::string_view text, Visit&& visit) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!visit(++number, line)) break;
  }
  return number;
}

} // namespace qor::framework
