// Writes a whole file atomically, with POSIX calls so that each step's failure is seen, each taken
// from the descriptor of the file's folder.
#include "Files/AtomicFile.h"

#include "Platform/SaveTarget.h"
#include "Repository/HeldFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <dirent.h>

namespace qor {

namespace {

constexpr std::size_t kRandomLength = 6;
constexpr const char* kTemporaryMark = ".saving-";
/// When the folder's file system does not say (NAME_MAX on Linux).
constexpr std::size_t kCommonLongestName = 255;

class SystemOperations final : public FileOperations {
public:
  int MakeTemporary(int folder, const char* name, mode_t mode) override {
    return ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  }
  int SetOwner(int descriptor, uid_t owner, gid_t group) override { return ::fchown(descriptor, owner, group); }
  int SetMode(int descriptor, mode_t mode) override { return ::fchmod(descriptor, mode); }
  ssize_t Write(int descriptor, const char* data, std::size_t size) override { return ::write(descriptor, data, size); }
  int Sync(int descriptor) override { return ::fsync(descriptor); }
  int Close(int descriptor) override { return ::close(descriptor); }
  int Rename(int folder, const char* from, const char* to) override { return ::renameat(folder, from, folder, to); }
  int Remove(int folder, const char* name) override { return ::unlinkat(folder, name, 0); }
};

std::string Reason(int code) {
  return std::strerror(code);
}

/// Makes the rename durable; a folder that cannot be synced does not undo a save that is done.
void SyncFolder(int folder) {
  const int descriptor = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
  if (S_ISLNK(mode)) return "a symbolic link";
  return "a special file";
}

std::size_t LongestNameIn(int folder) {
  const long longest = ::fpathconf(folder, _PC_NAME_MAX);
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

bool IsMarkedTemporary(int descriptor) {
  char value[8];
  return ::fgetxattr(descriptor, kTemporaryMarker, value, sizeof value) >= 0;
}

/// Removes the temporary files of earlier saves of the same file that no process holds any more:
/// a save marks its temporary file as its own and holds a lock on it until it is renamed; a killed
/// one holds none. A file of that name without the mark is someone's own and stays. Best effort:
/// what cannot be looked at is left.
void RemoveStaleTemporaries(int folder, const std::string& prefix, FileOperations& operations) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (!entries) {
    ::close(listing);
    return;
  }
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + kRandomLength || name.compare(0, prefix.size(), prefix) != 0) continue;
    const int descriptor = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) continue;
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && IsMarkedTemporary(descriptor) &&
        ::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
      stale.push_back(name);
    ::close(descriptor);
  }
  ::closedir(entries);
  for (const std::string& name : stale)
    operations.Remove(folder, name.c_str());
}

/// The first bytes of every SQLite database file.
constexpr char kSqliteHeader[] = "SQLite format 3";

bool IsSqliteDatabase(int folder, const std::string& name) {
  const int descriptor = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  char header[sizeof kSqliteHeader] = {};
  const ssize_t got = ::pread(descriptor, header, sizeof header, 0);
  ::close(descriptor);
  return got == static_cast<ssize_t>(sizeof header) && std::memcmp(header, kSqliteHeader, sizeof header) == 0;
}

/// Why `name` in `folder` is an SQLite database or one of the files that go with one, "" when not.
std::string DatabaseRole(int folder, const std::string& name) {
  if (IsSqliteDatabase(folder, name)) return "it is an SQLite database";
  for (const char* ending : {"-wal", "-shm", "-journal"}) {
    const std::size_t length = std::strlen(ending);
    if (name.size() <= length || name.compare(name.size() - length, length, ending) != 0) continue;
    const std::string database = name.substr(0, name.size() - length);
    if (IsSqliteDatabase(folder, database))
      return std::string("it is the ") +
             (ending[1] == 'w'   ? "write-ahead log"
              : ending[1] == 's' ? "shared memory"
                                 : "journal") +
             " of the SQLite database " + database;
  }
  return "";
}

/// Opens the folder of a path that is no link itself (ResolveSaveTarget's).
FileDescriptor OpenFolderOf(const std::filesystem::path& target) {
  return FileDescriptor(::open(target.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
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

AtomicSave::~AtomicSave() {
  Discard();
}

bool AtomicSave::Refuse(const std::string& why, std::string& error) const {
  error = _named + ": cannot save (" + why + "); nothing was written";
  return false;
}

bool AtomicSave::Fail(const char* step, int code, std::string& error) {
  error = _named + ": cannot save (" + step + ": " + Reason(code) + ")" +
          (_exists ? "; the old file is unchanged" : "; nothing was written");
  Discard();
  return false;
}

/// Finds the folder and name the save writes: the real file behind the links, beneath the confined
/// folder when there is one.
bool AtomicSave::Place(const std::filesystem::path& file, const SaveOptions& options, std::string& error) {
  if (file.native().find('\0') != std::string::npos) {
    // The system would read the name only up to that byte: another file.
    std::string shown;
    for (char c : file.native())
      shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    error = shown + ": cannot save (the file name holds a NUL byte); nothing was written";
    return false;
  }
  if (options.beneath) {
    _named = file.string();
    ConfinedFolder::Failure failure = ConfinedFolder::Failure::None;
    std::string why;
    std::optional<ConfinedPlace> place = options.beneath->Resolve(file, failure, why);
    if (!place) {
      if (failure == ConfinedFolder::Failure::LeadsOutside)
        return Refuse("it leads outside " + options.beneath->Path().string(), error);
      if (failure == ConfinedFolder::Failure::TooManyLinks) return Refuse(why, error);
      error = _named + ": cannot save (creating a temporary file: " + why + "); nothing was written";
      return false;
    }
    _folder = std::move(place->folder);
    _name = place->name;
    if (place->shown != options.beneath->Path() / file) _named = file.string() + " (" + place->shown.string() + ")";
    return true;
  }
  const std::filesystem::path target = ResolveSaveTarget(file, error);
  if (target.empty()) {
    error += "; nothing was written";
    return false;
  }
  struct stat link {};
  _named = ::lstat(file.c_str(), &link) == 0 && S_ISLNK(link.st_mode)
               ? file.string() + " (a link to " + target.string() + ")"
               : file.string();
  _name = target.filename().string();
  _folder = OpenFolderOf(target);
  if (!_folder.IsOpen()) {
    error = _named + ": cannot save (creating a temporary file: " + Reason(errno) + "); nothing was written";
    return false;
  }
  return true;
}

bool AtomicSave::Begin(const std::filesystem::path& file, const SaveOptions& options, std::string& error) {
  Discard();
  _exists = false;
  if (!Place(file, options, error)) return false;
  const int folder = _folder.Get();
  _exists = ::fstatat(folder, _name.c_str(), &_old, AT_SYMLINK_NOFOLLOW) == 0;
  const int lookedAt = _exists ? 0 : errno;
  if (!_exists && lookedAt != ENOENT) return Refuse("looking at it: " + Reason(lookedAt), error);
  struct stat folderStatus {};
  if (::fstat(folder, &folderStatus) == 0) {
    const std::string held = HeldFileDescription(folderStatus, _name, _exists ? &_old : nullptr);
    if (!held.empty()) return Refuse(held, error);
  }
  if (_exists) {
    if (!S_ISREG(_old.st_mode))
      return Refuse(std::string("it is ") + KindOf(_old.st_mode) + ", not a regular file", error);
    if (_old.st_nlink > 1) {
      const auto others = static_cast<unsigned long>(_old.st_nlink - 1);
      return Refuse("it has " + std::to_string(others) + (others == 1 ? " other hard link" : " other hard links") +
                        ", which a new file in its place would leave on the old contents",
                    error);
    }
    if (::faccessat(folder, _name.c_str(), W_OK, AT_EACCESS) != 0)
      return Refuse("you may not write it: " + Reason(errno), error);
  }
  if (!options.replaceDatabase) {
    const std::string role = _exists ? DatabaseRole(folder, _name) : std::string();
    if (!role.empty()) return Refuse(role + ", which a save replaces only when forced", error);
  }

  const std::string prefix = TemporaryPrefix(_name, LongestNameIn(folder));
  RemoveStaleTemporaries(folder, prefix, _operations);

  // Private until it holds what it replaces; a new file is created as the umask wants it.
  const mode_t creationMode = _exists ? 0600 : 0666;
  int descriptor = -1;
  for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    _temporary = prefix + RandomEnding();
    descriptor = _operations.MakeTemporary(folder, _temporary.c_str(), creationMode);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  if (descriptor < 0) {
    const int code = errno;
    _temporary.clear();
    return Fail("creating a temporary file", code, error);
  }
  _descriptor = descriptor;
  // The lock tells a save running now from one that was killed; the mark tells this program's
  // temporary files from a user's file of the same name (a file system without extended
  // attributes leaves what a killed save wrote).
  _lock = FileDescriptor(::dup(descriptor));
  if (_lock.IsOpen()) ::flock(_lock.Get(), LOCK_EX | LOCK_NB);
  ::fsetxattr(descriptor, kTemporaryMarker, "1", 1, 0);

  if (_exists) {
    struct stat made {};
    const bool sameOwner = ::fstat(descriptor, &made) == 0 && made.st_uid == _old.st_uid && made.st_gid == _old.st_gid;
    if (!sameOwner && _operations.SetOwner(descriptor, _old.st_uid, _old.st_gid) != 0)
      return Fail("keeping the owner and group", errno, error);
    // After the owner: a change of owner clears the set-user and set-group bits.
    if (_operations.SetMode(descriptor, _old.st_mode & 07777) != 0)
      return Fail("keeping the permissions", errno, error);
  }
  return true;
}

bool AtomicSave::Write(std::string_view bytes, std::string& error) {
  if (_descriptor < 0) {
    error = "cannot save: nothing is open to write";
    return false;
  }
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = _operations.Write(_descriptor, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return Fail("writing", errno, error);
    }
    // A write that takes nothing and reports nothing would loop for ever: the device is full.
    if (written == 0) return Fail("writing", ENOSPC, error);
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

bool AtomicSave::Finish(std::string& error) {
  if (_descriptor < 0) {
    error = "cannot save: nothing is open to write";
    return false;
  }
  if (_operations.Sync(_descriptor) != 0) return Fail("syncing", errno, error);
  const int descriptor = _descriptor;
  _descriptor = -1;
  if (_operations.Close(descriptor) != 0) return Fail("closing", errno, error);
  const int folder = _folder.Get();
  if (_operations.Rename(folder, _temporary.c_str(), _name.c_str()) != 0)
    return Fail("renaming over the old file", errno, error);
  _temporary.clear();
  // The mark stays with the temporary file: the saved file is the user's (the lock's descriptor is
  // still that file).
  if (_lock.IsOpen()) ::fremovexattr(_lock.Get(), kTemporaryMarker);
  _lock = FileDescriptor();
  SyncFolder(folder);
  return true;
}

void AtomicSave::Discard() {
  if (_descriptor >= 0) {
    _operations.Close(_descriptor);
    _descriptor = -1;
  }
  if (!_temporary.empty() && _folder.IsOpen()) _operations.Remove(_folder.Get(), _temporary.c_str());
  _temporary.clear();
  _lock = FileDescriptor();
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view contents, std::string& error,
                         FileOperations& operations, const SaveOptions& options) {
  AtomicSave save(operations);
  return save.Begin(file, options, error) && save.Write(contents, error) && save.Finish(error);
}

} // namespace qor
