// The one way the programs write a file: whole or not at all, onto the real file behind its links,
// never onto what is not a plain file of the user's (a device, a FIFO, a file with other hard links,
// a repository this process has open, an SQLite database unless told to).
#pragma once

#include "Framework/QORTypes.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace qor {

class ConfinedFolder;

/// How a save may treat what is at its path.
struct SaveOptions {
  /// Replaces an SQLite database (or its `-wal`, `-shm` or `-journal` file) all the same, as
  /// `zundrel export --force` asks. A repository that this process holds open is never replaced.
  bool replaceDatabase = false;
  /// When set, the path is resolved beneath this folder (relative to it), its links followed only
  /// while they stay inside: the check and the write are one step.
  const ConfinedFolder* beneath = nullptr;
};

/// Writes `contents` to the file behind `file` (its symbolic links followed): to a temporary file in
/// that file's folder, synced, then renamed over it. The file keeps its owner, group and
/// permissions; a new file gets what the umask leaves of 0666.
///
/// Refused before anything is written, with `error` naming the file and saying why: a target that
/// is no regular file (a folder, a device, a FIFO, a socket), one the user may not write, one with
/// other hard links, a repository file this process has open (or its `-wal`, `-shm`), and an SQLite
/// database unless `options.replaceDatabase`. On a failure at a later step the old file is
/// untouched, the temporary file removed, and `error` names the step and the system's reason.
QOR_PLATFORM_API bool SaveFileAtomically(const std::filesystem::path& file, std::string_view contents,
                                         std::string& error, const SaveOptions& options = {});

/// The same save written piece by piece, for a writer that streams what it writes (an export) or
/// keeps adding to it: Open makes all the checks above and the temporary file, Write appends, and
/// Commit puts the file in place. Until Commit the old file is as it was; a writer destroyed or
/// discarded before then removes its temporary file.
class QOR_PLATFORM_API AtomicFileWriter {
public:
  AtomicFileWriter();
  ~AtomicFileWriter();
  AtomicFileWriter(AtomicFileWriter&&) noexcept;
  AtomicFileWriter& operator=(AtomicFileWriter&&) noexcept;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  /// False with `error` set (as SaveFileAtomically says it) when the file may not be saved.
  bool Open(const std::filesystem::path& file, std::string& error, const SaveOptions& options = {});
  /// Appends `bytes`; a failure discards the save and sets `error`.
  bool Write(std::string_view bytes, std::string& error);
  /// Syncs and renames the temporary file over the file; a failure discards the save.
  bool Commit(std::string& error);
  /// Drops the save: the temporary file goes and the old file stays.
  void Discard();
  /// Between a successful Open and the Commit or Discard.
  bool IsOpen() const;

private:
  class Save;
  std::unique_ptr<Save> _save;
};

} // namespace qor
