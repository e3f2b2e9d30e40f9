// Writes a whole file atomically, with POSIX calls so that each step's failure is seen.
#include "Product/AtomicFile.h"

#include "Platform/SaveTarget.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

namespace qor {

namespace {

constexpr std::size_t kRandomLength = 6;
constexpr const char* kTemporaryMark = ".saving-";
/// When the folder's file system does not say (NAME_MAX on Linux).
constexpr std::size_t kCommonLongestName = 255;

class SystemOperations final : public FileOperations {
public:
  int MakeTemporary(const char* path, mode_t mode) override {
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  }
  int SetOwner(int descriptor, uid_t owner, gid_t group) override { return ::fchown(descriptor, owner, group); }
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

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

std::size_t LongestNameIn(const std::filesystem::path& folder) {
  const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : kCommonLongestName;
}

std::string RandomEnding() {
  static constexpr char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 generator{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kCharacters - 2);
  std::string ending(kRandomLength, 'x');
  for (char& c : ending)
    c = kCharacters[pick(generator)];
  return ending;
}

/// FNV-1a: the same name gives the same text in every process, so that a later save finds the
/// temporary files of a shortened name.
std::string HashText(const std::string& text) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  std::array<char, 9> hex{};
  std::snprintf(hex.data(), hex.size(), "%08x", hash);
  return hex.data();
}

/// Removes the temporary files of earlier saves of the same file that no process holds any more:
/// a save holds a lock on its temporary file until it is renamed, and a killed one holds none.
/// Best effort: what cannot be looked at is left.
void RemoveStaleTemporaries(const std::filesystem::path& folder, const std::string& prefix,
                            FileOperations& operations) {
  std::error_code failure;
  for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end;
       entry.increment(failure)) {
    const std::string name = entry->path().filename().string();
    if (name.size() != prefix.size() + kRandomLength || name.compare(0, prefix.size(), prefix) != 0) continue;
    const int descriptor = ::open(entry->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) continue;
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
      operations.Remove(entry->path().c_str());
    ::close(descriptor);
  }
}

/// A second descriptor of the temporary file that holds its lock past the checked close, until the
/// rename is done.
class TemporaryLock {
public:
  explicit TemporaryLock(int descriptor) : _descriptor(::dup(descriptor)) {
    if (_descriptor >= 0) ::flock(_descriptor, LOCK_EX | LOCK_NB);
  }
  ~TemporaryLock() {
    if (_descriptor >= 0) ::close(_descriptor);
  }
  TemporaryLock(const TemporaryLock&) = delete;
  TemporaryLock& operator=(const TemporaryLock&) = delete;

private:
  int _descriptor;
};

bool IsLink(const std::filesystem::path& file) {
  struct stat status {};
  return ::lstat(file.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

} // namespace

FileOperations::~FileOperations() = default;

FileOperations& SystemFileOperations() {
  static SystemOperations operations;
  return operations;
}

std::string TemporaryPrefix(const std::string& name, std::size_t longestName) {
  const std::string whole = "." + name + kTemporaryMark;
  if (whole.size() + kRandomLength <= longestName) return whole;
  // "." NAME-START "." HASH ".saving-" RANDOM
  const std::string hash = HashText(name);
  const std::size_t fixed = 2 + hash.size() + std::strlen(kTemporaryMark) + kRandomLength;
  std::size_t kept = longestName > fixed ? longestName - fixed : 0;
  // Not in the middle of a UTF-8 character.
  while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
    --kept;
  // Appended piece by piece: a literal put before a temporary string makes GCC 12 at -O3 warn of
  // an overlapping copy.
  std::string prefix = ".";
  prefix.append(name, 0, kept);
  prefix += '.';
  prefix += hash;
  prefix += kTemporaryMark;
  return prefix;
}

bool WriteFileAtomically(const std::filesystem::path& file, const std::string& contents, std::string& error,
                         FileOperations& operations) {
  const std::filesystem::path target = ResolveSaveTarget(file, error);
  if (target.empty()) {
    error += "; nothing was written";
    return false;
  }
  const std::string named = IsLink(file) ? file.string() + " (a link to " + target.string() + ")" : file.string();
  auto refuse = [&](const std::string& why) {
    error = named + ": cannot save (" + why + "); nothing was written";
    return false;
  };
  struct stat old {};
  const bool exists = ::lstat(target.c_str(), &old) == 0;
  const int lookedAt = exists ? 0 : errno;
  auto fail = [&](const char* step, int code) {
    error = named + ": cannot save (" + step + ": " + Reason(code) + ")" +
            (exists ? "; the old file is unchanged" : "; nothing was written");
    return false;
  };
  if (!exists && lookedAt != ENOENT) return refuse("looking at it: " + Reason(lookedAt));
  if (exists) {
    if (!S_ISREG(old.st_mode)) return refuse(std::string("it is ") + KindOf(old.st_mode) + ", not a regular file");
    if (old.st_nlink > 1) {
      const auto others = static_cast<unsigned long>(old.st_nlink - 1);
      return refuse("it has " + std::to_string(others) + (others == 1 ? " other hard link" : " other hard links") +
                    ", which a new file in its place would leave on the old contents");
    }
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
      return refuse("you may not write it: " + Reason(errno));
  }

  const std::filesystem::path folder = target.parent_path();
  const std::string prefix = TemporaryPrefix(target.filename().string(), LongestNameIn(folder));
  RemoveStaleTemporaries(folder, prefix, operations);

  // Private until it holds what it replaces; a new file is created as the umask wants it.
  const mode_t creationMode = exists ? 0600 : 0666;
  std::string temporary;
  int descriptor = -1;
  for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    temporary = (folder / (prefix + RandomEnding())).string();
    descriptor = operations.MakeTemporary(temporary.c_str(), creationMode);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  if (descriptor < 0) return fail("creating a temporary file", errno);
  TemporaryLock lock(descriptor);
  auto discard = [&](const char* step, int code) {
    operations.Close(descriptor);
    operations.Remove(temporary.c_str());
    return fail(step, code);
  };

  if (exists) {
    struct stat made {};
    const bool sameOwner = ::fstat(descriptor, &made) == 0 && made.st_uid == old.st_uid && made.st_gid == old.st_gid;
    if (!sameOwner && operations.SetOwner(descriptor, old.st_uid, old.st_gid) != 0)
      return discard("keeping the owner and group", errno);
    // After the owner: a change of owner clears the set-user and set-group bits.
    if (operations.SetMode(descriptor, old.st_mode & 07777) != 0) return discard("keeping the permissions", errno);
  }

  int code = 0;
  if (!WriteAll(operations, descriptor, contents, code)) return discard("writing", code);
  if (operations.Sync(descriptor) != 0) return discard("syncing", errno);
  if (operations.Close(descriptor) != 0) {
    code = errno;
    operations.Remove(temporary.c_str());
    return fail("closing", code);
  }
  if (operations.Rename(temporary.c_str(), target.c_str()) != 0) {
    code = errno;
    operations.Remove(temporary.c_str());
    return fail("renaming over the old file", code);
  }
  SyncFolder(folder);
  return true;
}

} // namespace qor
