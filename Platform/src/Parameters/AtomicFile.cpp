// Writes a whole file atomically, with POSIX calls so that each step's failure is seen.
#include "Parameters/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qor {

namespace {

std::string Reason(int code) {
  return std::strerror(code);
}

bool WriteAll(int descriptor, const std::string& contents, int& code) {
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    ssize_t written = ::write(descriptor, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      code = errno;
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

bool WriteFileAtomically(const std::filesystem::path& file, const std::string& contents, std::string& error) {
  std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
  std::string pattern = (folder / ("." + file.filename().string() + ".saving-XXXXXX")).string();
  std::vector<char> temporary(pattern.begin(), pattern.end());
  temporary.push_back('\0');

  auto fail = [&](const char* step, int code) {
    error = file.string() + ": cannot save (" + step + ": " + Reason(code) + "); the old file is unchanged";
    return false;
  };

  int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) return fail("creating a temporary file", errno);
  auto discard = [&](const char* step, int code) {
    ::close(descriptor);
    ::unlink(temporary.data());
    return fail(step, code);
  };

  // A saved model keeps the permissions of the file it replaces; a new one is readable by all.
  struct stat old {};
  mode_t mode = ::stat(file.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  if (::fchmod(descriptor, mode) != 0) return discard("setting permissions", errno);

  int code = 0;
  if (!WriteAll(descriptor, contents, code)) return discard("writing", code);
  if (::fsync(descriptor) != 0) return discard("syncing", errno);
  if (::close(descriptor) != 0) {
    code = errno;
    ::unlink(temporary.data());
    return fail("closing", code);
  }
  if (::rename(temporary.data(), file.c_str()) != 0) {
    code = errno;
    ::unlink(temporary.data());
    return fail("renaming over the old file", code);
  }
  SyncFolder(folder);
  return true;
}

} // namespace qor
