// Where a save writes: the file behind a path once its symbolic links are followed.
#pragma once

#include "Framework/QORTypes.h"

#include <filesystem>
#include <string>

namespace qor {

/// The file that saving `file` replaces or creates: an absolute path whose folder holds no symbolic
/// link and which is no link itself. A link is followed to what it names (a relative link from the
/// folder that holds it), also when that does not exist yet: the save creates it. A path in a
/// folder that does not exist is resolved as far as the folders exist. Empty, with `error` naming
/// `file` and saying why, when the links loop or one cannot be read.
QOR_PLATFORM_API std::filesystem::path ResolveSaveTarget(const std::filesystem::path& file, std::string& error);

} // namespace qor
