// The files of the repositories this process has open, so that no save writes over one: the
// database file, and beside it the write-ahead log, the shared memory and the journal that SQLite
// keeps under the database's name.
#pragma once

#include "Framework/QORTypes.h"

#include <sys/stat.h>

#include <string>

namespace qor {

/// Keeps the repository file `name` of the folder `folder` (its status, and the file's) held while
/// it lives; `shown` names the repository in refusals.
class QOR_PLATFORM_API HeldRepositoryFile {
public:
  HeldRepositoryFile(const struct stat& folder, const struct stat& file, std::string name, std::string shown);
  ~HeldRepositoryFile();
  HeldRepositoryFile(const HeldRepositoryFile&) = delete;
  HeldRepositoryFile& operator=(const HeldRepositoryFile&) = delete;

private:
  unsigned long long _id;
};

/// Why a save may not replace `name` in the folder `folder` (`file`: its status, null when it does
/// not exist) because a repository of this process holds it ("it is the repository ..., which
/// this program has open"); "" when none does.
QOR_PLATFORM_API std::string HeldFileDescription(const struct stat& folder, const std::string& name,
                                                 const struct stat* file);

} // namespace qor
