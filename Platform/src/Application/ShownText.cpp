// Escapes control characters in texts that the programs print.
#include "Platform/ShownText.h"

#include <cstdio>

namespace qor {

namespace {

/// The length of the control character at `at` (1 for C0 and DEL, 2 for a C1 in UTF-8), 0 for none.
std::size_t ControlAt(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c < 0x20 || c == 0x7F) return 1;
  if (c == 0xC2 && at + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[at + 1]);
    if (next >= 0x80 && next <= 0x9F) return 2;
  }
  return 0;
}

} // namespace

bool HoldsControls(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at)
    if (ControlAt(text, at) != 0) return true;
  return false;
}

std::string EscapeControls(std::string_view text) {
  if (!HoldsControls(text)) return std::string(text);
  std::string shown;
  shown.reserve(text.size() + 8);
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const std::size_t control = ControlAt(text, at);
    if (control == 0) {
      shown += c;
      continue;
    }
    char escaped[12];
    if (control == 2) {
      std::snprintf(escaped, sizeof escaped, "\\u{%04X}", static_cast<unsigned char>(text[at + 1]));
      ++at;
    } else if (c == '\n') {
      std::snprintf(escaped, sizeof escaped, "\\n");
    } else if (c == '\r') {
      std::snprintf(escaped, sizeof escaped, "\\r");
    } else if (c == '\t') {
      std::snprintf(escaped, sizeof escaped, "\\t");
    } else {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
    }
    shown += escaped;
  }
  return shown;
}

} // namespace qor
