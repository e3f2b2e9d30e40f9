// Writes a whole file atomically: a crash or a failure leaves the old file or the new one, never a
// mix. Every step works from the descriptor of the file's folder, so that what was checked is what
// is written.
#pragma once

#include "Framework/QORTypes.h"
#include "Platform/AtomicSave.h"
#include "Platform/ConfinedFolder.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace qor {

/// The system calls an atomic save makes, one per step, so that a test can make any step fail or
/// stop there. Each answers as its POSIX call does: -1 with errno set on failure. Names are taken
/// in the folder `folder` (a descriptor).
class QOR_PLATFORM_API FileOperations {
public:
  virtual ~FileOperations();
  /// openat(folder, name, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW): a new file whose mode is
  /// `mode` less the umask; -1 with EEXIST when the name is taken.
  virtual int MakeTemporary(int folder, const char* name, mode_t mode) = 0;
  virtual int SetOwner(int descriptor, uid_t owner, gid_t group) = 0;
  virtual int SetMode(int descriptor, mode_t mode) = 0;
  /// May write less than `size` bytes; the save writes the rest in further calls.
  virtual ssize_t Write(int descriptor, const char* data, std::size_t size) = 0;
  virtual int Sync(int descriptor) = 0;
  virtual int Close(int descriptor) = 0;
  virtual int Rename(int folder, const char* from, const char* to) = 0;
  virtual int Remove(int folder, const char* name) = 0;
};

/// The operations of the system itself.
QOR_PLATFORM_API FileOperations& SystemFileOperations();

/// One save, step by step (see AtomicFileWriter): Begin checks the target and makes the temporary
/// file, Write appends, Finish syncs and renames. Destroyed unfinished, it removes its temporary
/// file and leaves the old file as it was.
class AtomicSave {
public:
  explicit AtomicSave(FileOperations& operations = SystemFileOperations()) : _operations(operations) {}
  ~AtomicSave();
  AtomicSave(const AtomicSave&) = delete;
  AtomicSave& operator=(const AtomicSave&) = delete;

  bool Begin(const std::filesystem::path& file, const SaveOptions& options, std::string& error);
  bool Write(std::string_view bytes, std::string& error);
  bool Finish(std::string& error);
  void Discard();
  bool IsOpen() const { return _descriptor >= 0; }

private:
  bool Place(const std::filesystem::path& file, const SaveOptions& options, std::string& error);
  bool Refuse(const std::string& why, std::string& error) const;
  bool Fail(const char* step, int code, std::string& error);

  FileOperations& _operations;
  FileDescriptor _folder;
  std::string _name;
  std::string _named;
  std::string _temporary;
  int _descriptor = -1;
  FileDescriptor _lock;
  bool _exists = false;
  struct stat _old {};
};

/// Writes `contents` to the file behind `file` as SaveFileAtomically does, through `operations`.
///
/// Temporary files that earlier saves of the same file left behind (a killed process) are removed
/// first: those marked as this program's (an extended attribute that a save sets on its temporary
/// file) that no process holds locked any more. A file that merely has the name of one is left.
QOR_PLATFORM_API bool WriteFileAtomically(const std::filesystem::path& file, std::string_view contents,
                                          std::string& error, FileOperations& operations = SystemFileOperations(),
                                          const SaveOptions& options = {});

/// The name a save gives its temporary files beside `name`, without their random ending: hidden,
/// and short enough that the whole name stays within `longestName` bytes.
QOR_PLATFORM_API std::string TemporaryPrefix(const std::string& name, std::size_t longestName);

/// The extended attribute that marks a save's temporary file as this program's.
inline constexpr const char* kTemporaryMarker = "user.zundrel.saving";

} // namespace qor
