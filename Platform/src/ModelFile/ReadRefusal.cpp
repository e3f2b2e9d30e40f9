// What a refusal of a model file says.
#include "ModelFile/ReadRefusal.h"

#include "ObjectModel/Utf8.h"

#include <nlohmann/json.hpp>

namespace qor::modelfile {

using nlohmann::json;

// The reader catches this and puts the file's name before the pointer; an empty pointer is shown
// there as "/".
[[noreturn]] void Fail(const std::string& pointer, const std::string& what) {
  throw ModelFileError{pointer, what};
}

// Works in one pass, so the "~" of an escape is not escaped again: "a/b~c" becomes "a~1b~0c".
std::string EscapePointerToken(std::string_view token) {
  std::string escaped;
  for (char c : token) {
    if (c == '~') {
      escaped += "~0";
    } else if (c == '/') {
      escaped += "~1";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// The slash is included, so 2 gives "/2"; EscapePointerToken adds none.
std::string IndexToken(std::size_t index) {
  std::string token(1, '/');
  token += std::to_string(index);
  return token;
}

// Cuts only between whole characters: with a limit of 80 and characters of three bytes, 78 bytes
// are kept. The mark comes on top of the limit.
std::string Abridged(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t cut = 0;
  while (cut + utf8::CharacterSize(text, cut) <= limit)
    cut += utf8::CharacterSize(text, cut);
  return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}

// The mark stays outside the quotes. It is searched from the end because the text itself may hold
// "... (".
std::string Quoted(const std::string& text) {
  constexpr std::size_t kShownBytes = 80;
  if (text.size() <= kShownBytes) return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
  const std::string head = Abridged(text, kShownBytes);
  const std::size_t mark = head.rfind("... (");
  return json(head.substr(0, mark)).dump(-1, ' ', false, json::error_handler_t::replace) + head.substr(mark);
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names)
    joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

// A byte of 0x80 or more standing alone is no UTF-8 and is spelled out, 0xFF as "\xFF"; the rest
// is copied unchanged.
std::string WellFormed(const std::string& text) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string written;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t size = utf8::CharacterSize(text, i);
    const auto byte = static_cast<unsigned char>(text[i]);
    if (size == 1 && byte >= 0x80) {
      written += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
    } else {
      written.append(text, i, size);
    }
    i += size;
  }
  return written;
}
// Drops the library's prefix and position, as the reader gives its own. Abridging comes first, so
// that no spelled-out byte is cut in half.
std::string SyntaxReason(const std::string& message) {
  std::size_t detail = message.find("syntax error");
  std::size_t prefix = message.find("] ");
  std::string reason = detail != std::string::npos   ? message.substr(detail)
                       : prefix != std::string::npos ? message.substr(prefix + 2)
                                                     : message;
  // The library quotes what it read last, which may be a whole string of the file.
  return WellFormed(Abridged(reason, 300));
}

} // namespace qor::modelfile
