// Texts that come from files or repositories, printed so that they cannot pass for the program's own
// lines: control characters shown as escapes.
#pragma once

#include "Framework/QORTypes.h"

#include <string>
#include <string_view>

namespace qor {

/// `text` with each control character (C0, DEL and C1, a line break and an escape among them)
/// written as an escape: \n, \r, \t, and \xHH or \u{HHHH} for the others. Other characters are
/// kept as they are, invalid UTF-8 included.
QOR_PLATFORM_API std::string EscapeControls(std::string_view text);

/// True when `text` holds a control character that EscapeControls would escape.
QOR_PLATFORM_API bool HoldsControls(std::string_view text);

} // namespace qor
