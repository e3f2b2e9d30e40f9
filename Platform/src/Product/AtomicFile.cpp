// Writes a whole file atomically, with POSIX calls so that each step's failure is seen.
#include "Product/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qor {

namespace {

class SystemOperations final : public FileOperations {
public:
  int MakeTemporary(char* pattern) override { return ::mkstemp(pattern); }
  int SetMode(int descriptor, mode_t mode) override { return ::fchmod(descriptor, mode); }
  ssize_t Write(int descriptor, const char* data, std::size_t size) override { return ::write(descriptor, data, size); }
  int Sync(int descriptor) override { return ::fsync(descriptor); }
  int Close(int descriptor) override { return ::close(descriptor); }
  int Rename(const char* from, const char* to) override { return ::rename(from, to); }
  int Remove(const char* path) override { return ::unlink(path); }
};

std::string Reason(int code) {
  return std::strerror(code);
}

bool WriteAll(FileOperations& operations, int descriptor, const std::string& contents, int& code) {
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    ssize_t written = operations.Write(descriptor, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      code = errno;
      return false;
    }
    // A write that takes nothing and reports nothing would loop for ever: the device is full.
    if (written == 0) {
      code = ENOSPC;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

/// Makes the rename durable; a folder that cannot be synced does not undo a save that is done.
void SyncFolder(const std::filesystem::path& folder) {
  int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

} // namespace

FileOperations::~FileOperations() = default;

FileOperations& SystemFileOperations() {
  static SystemOperations operations;
  return operations;
}

bool WriteFileAtomically(const std::filesystem::path& file, const std::string& contents, std::string& error,
                         FileOperations& operations) {
  std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
  std::string hiddenName = ".";
  hiddenName += file.filename().string();
  hiddenName += ".saving-XXXXXX";
  std::string pattern = (folder / hiddenName).string();
  std::vector<char> temporary(pattern.begin(), pattern.end());
  temporary.push_back('\0');

  auto fail = [&](const char* step, int code) {
    error = file.string() + ": cannot save (" + step + ": " + Reason(code) + "); the old file is unchanged";
    return false;
  };

  int descriptor = operations.MakeTemporary(temporary.data());
  if (descriptor < 0) return fail("creating a temporary file", errno);
  auto discard = [&](const char* step, int code) {
    operations.Close(descriptor);
    operations.Remove(temporary.data());
    return fail(step, code);
  };

  // A saved model keeps the permissions of the file it replaces; a new one is readable by all.
  struct stat old {};
  mode_t mode = ::stat(file.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  if (operations.SetMode(descriptor, mode) != 0) return discard("setting permissions", errno);

  int code = 0;
  if (!WriteAll(operations, descriptor, contents, code)) return discard("writing", code);
  if (operations.Sync(descriptor) != 0) return discard("syncing", errno);
  if (operations.Close(descriptor) != 0) {
    code = errno;
    operations.Remove(temporary.data());
    return fail("closing", code);
  }
  if (operations.Rename(temporary.data(), file.c_str()) != 0) {
    code = errno;
    operations.Remove(temporary.data());
    return fail("renaming over the old file", code);
  }
  SyncFolder(folder);
  return true;
}

} // namespace qor
