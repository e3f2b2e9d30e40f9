// Writes a whole file atomically, so that a failed save leaves the old file whole.
#pragma once

#include <filesystem>
#include <string>

namespace qor {

/// Writes `contents` to a temporary file in the folder of `file`, flushes and syncs it, and renames
/// it over `file` (the folder is synced afterwards). On failure the temporary file is removed, the
/// old file is untouched, and `error` names the file, the step and the system's reason.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& contents, std::string& error);

} // namespace qor
