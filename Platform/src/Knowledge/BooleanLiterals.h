// The Boolean literals of the session's locale, from the catalog "LiteralsNLS".
#pragma once

#include "Framework/QORStrings.h"

#include <optional>
#include <string_view>

namespace qor {

/// The literal of `value` ("true"/"false" keys of LiteralsNLS) in the session's locale; empty when
/// the catalog lacks it.
QORUnicodeString BooleanLiteral(bool value);

/// The Boolean that `text` is the literal of, exactly; nothing for any other text. An empty literal
/// (a catalog without the key) matches no text.
std::optional<bool> ReadBooleanLiteral(std::string_view text);

} // namespace qor
