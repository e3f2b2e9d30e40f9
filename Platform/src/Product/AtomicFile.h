// Writes a whole file atomically: a crash or a failure leaves the old file or the new one, never a
// mix.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace qor {

/// The system calls an atomic save makes, one per step, so that a test can make any step fail or
/// stop there. Each answers as its POSIX call does: -1 with errno set on failure.
class FileOperations {
public:
  virtual ~FileOperations();
  /// open(path, O_CREAT | O_EXCL | O_WRONLY): a new file whose mode is `mode` less the umask; -1
  /// with EEXIST when the name is taken.
  virtual int MakeTemporary(const char* path, mode_t mode) = 0;
  virtual int SetOwner(int descriptor, uid_t owner, gid_t group) = 0;
  virtual int SetMode(int descriptor, mode_t mode) = 0;
  /// May write less than `size` bytes; the save writes the rest in further calls.
  virtual ssize_t Write(int descriptor, const char* data, std::size_t size) = 0;
  virtual int Sync(int descriptor) = 0;
  virtual int Close(int descriptor) = 0;
  virtual int Rename(const char* from, const char* to) = 0;
  virtual int Remove(const char* path) = 0;
};

/// The operations of the system itself.
FileOperations& SystemFileOperations();

/// Writes `contents` to the file behind `file` (its symbolic links followed, see
/// ResolveSaveTarget): to a temporary file in that file's folder, flushed and synced, then renamed
/// over it (the folder is synced afterwards). The file keeps its owner, group and permissions; a
/// new file gets the permissions the umask leaves of 0666.
///
/// Refused before anything is written, with `error` naming the file and why: a target that exists
/// and is no regular file (a folder, a device, a FIFO, a socket), one that the user may not write,
/// and one with other hard links (a new file in its place would leave them on the old contents).
/// On a failure at any later step the temporary file is removed, the old file is untouched, and
/// `error` names the file, the step and the system's reason.
///
/// Temporary files that earlier saves of the same file left behind (a killed process) are removed
/// first; one that a save still running holds is left alone.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& contents, std::string& error,
                         FileOperations& operations = SystemFileOperations());

/// The name a save gives its temporary files beside `name`, without their random ending: hidden,
/// and short enough that the whole name stays within `longestName` bytes.
std::string TemporaryPrefix(const std::string& name, std::size_t longestName);

} // namespace qor
