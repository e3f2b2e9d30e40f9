// The one way the programs write a user's file: the atomic save that model files get.
#pragma once

#include "Framework/QORTypes.h"

#include <filesystem>
#include <string>

namespace qor {

/// Writes `contents` as the whole of `file` atomically, by the rules of a model file's save: links
/// followed to the file they name; a target that is no regular file (a device, a FIFO, a folder),
/// one with other hard links and one the user may not write refused before anything is written;
/// the file's owner, group and permissions kept; a failure leaves the old file as it was. False
/// with `error` naming the file and why.
QOR_PLATFORM_API bool SaveFileAtomically(const std::filesystem::path& file, const std::string& contents,
                                         std::string& error);

} // namespace qor
