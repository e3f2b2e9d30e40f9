// A folder that writes are kept inside: opened once, and every path beneath it resolved from that
// descriptor, so that a link swapped in between a check and a write cannot lead the write out.
#pragma once

#include "Framework/QORTypes.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace qor {

/// An open file descriptor, closed when it goes.
class QOR_PLATFORM_API FileDescriptor {
public:
  FileDescriptor() = default;
  explicit FileDescriptor(int descriptor) : _descriptor(descriptor) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : _descriptor(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return _descriptor; }
  bool IsOpen() const { return _descriptor >= 0; }
  /// Gives the descriptor up without closing it.
  int Release() {
    const int descriptor = _descriptor;
    _descriptor = -1;
    return descriptor;
  }

private:
  int _descriptor = -1;
};

/// Where a path beneath a confined folder leads: the folder that holds the file (opened beneath
/// the confined one) and the file's name in it, which is no symbolic link when it exists.
struct ConfinedPlace {
  FileDescriptor folder;
  std::string name;
  /// The file's path as messages show it: the confined folder's path and the path beneath it.
  std::filesystem::path shown;
};

/// A folder opened once (the journal's). Paths are resolved beneath its descriptor with the
/// kernel's `openat2(RESOLVE_BENEATH)` where it has it, else a walk of one component at a time
/// that opens each folder with `O_NOFOLLOW`; symbolic links are followed as long as they stay
/// inside (an absolute link is read from the folder's path as opened), and any that leads out is
/// refused, whenever it was made.
class QOR_PLATFORM_API ConfinedFolder {
public:
  /// Opens `folder`; null with `error` naming it and why.
  static std::unique_ptr<ConfinedFolder> Open(const std::filesystem::path& folder, std::string& error);
  ~ConfinedFolder();
  ConfinedFolder(const ConfinedFolder&) = delete;
  ConfinedFolder& operator=(const ConfinedFolder&) = delete;

  /// The folder's absolute path with its links resolved, as it was opened.
  const std::filesystem::path& Path() const { return _path; }
  /// The folder's absolute path as it was given (its links not resolved); absolute paths beneath
  /// either are inside.
  const std::filesystem::path& GivenPath() const { return _given; }
  int Descriptor() const { return _descriptor.Get(); }

  enum class Failure {
    None,
    /// The path, or a link on the way, leads out of the folder.
    LeadsOutside,
    /// Links that loop, or more than the system follows.
    TooManyLinks,
    /// A folder on the way is missing, is no folder, or cannot be opened.
    Unreachable,
  };

  /// The place of `path` (relative to the folder, or absolute and inside it), every link on the way
  /// followed, the last one too. Null when it cannot be reached, with `failure` saying why and
  /// `error` the system's reason.
  std::optional<ConfinedPlace> Resolve(const std::filesystem::path& path, Failure& failure, std::string& error) const;

  /// Makes every resolution take the component walk even where the kernel has `openat2`, so that
  /// the walk is tested on any kernel.
  static void UseComponentWalkOnly(bool walkOnly);

private:
  ConfinedFolder(FileDescriptor descriptor, std::filesystem::path path, std::filesystem::path given);
  /// `absolute` as a path from the folder; false when it is not inside.
  bool FromFolder(const std::string& absolute, std::string& relative) const;
  FileDescriptor _descriptor;
  std::filesystem::path _path;
  std::filesystem::path _given;
};

} // namespace qor
