// The Boolean literals of the session's locale.
#include "Knowledge/BooleanLiterals.h"

#include "Framework/QORCatalog.h"

namespace qor {

// Converts between Booleans and their catalog words; reading builds the literals anew on each call
// and compares UTF-8 bytes, so case and spaces count.
QORUnicodeString BooleanLiteral(bool value) {
  return QORMsgCatalog::BuildMessage("LiteralsNLS", value ? "true" : "false");
}

std::optional<bool> ReadBooleanLiteral(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (BooleanLiteral(true).Utf8() == text) return true;
  if (BooleanLiteral(false).Utf8() == text) return false;
  return std::nullopt;
}

} // namespace qor
