// Words of the Qt-free readers, as a pattern and its values.
#include "Exchange/ExchangeText.h"

namespace zundrel {

// Fills numbered placeholders by scanning the pattern only, so inserted values are not scanned
// again. A number without a value stays as written: with two values, "%3" is kept. Only one digit
// is read, so "%12" is value 1 followed by "2".
std::string FillPattern(const std::string& pattern, const std::vector<std::string>& values) {
  std::string text;
  text.reserve(pattern.size());
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    const char next = at + 1 < pattern.size() ? pattern[at + 1] : '\0';
    if (pattern[at] == '%' && next >= '1' && next <= '9') {
      const auto index = static_cast<std::size_t>(next - '1');
      if (index < values.size()) {
        text += values[index];
        ++at;
        continue;
      }
    }
    text += pattern[at];
  }
  return text;
}

std::string ExchangeText::English() const {
  return FillPattern(pattern, values);
}

} // namespace zundrel
