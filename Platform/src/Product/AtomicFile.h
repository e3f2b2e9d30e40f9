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
  /// mkstemp: opens a new file named after `pattern` (its XXXXXX replaced) and gives its descriptor.
  virtual int MakeTemporary(char* pattern) = 0;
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

/// Writes `contents` to a temporary file in the folder of `file`, flushes and syncs it, and renames
/// it over `file` (the folder is synced afterwards). On failure the temporary file is removed, the
/// old file is untouched, and `error` names the file, the step and the system's reason.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& contents, std::string& error,
                         FileOperations& operations = SystemFileOperations());

} // namespace qor
