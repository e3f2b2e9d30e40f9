// The registry of repository files held open, shared by every thread of the process.
#include "Repository/HeldFiles.h"

#include <map>
#include <mutex>

namespace qor {

namespace {

// Remembers which repository files the process has open, so that a file about to be touched can be
// recognised as one of them. A HeldRepositoryFile enters its file when it is made and removes it
// when it is destroyed, and HeldFileDescription searches the entries and answers a phrase for a
// message. All three take the registry's mutex, as they share one map.
struct HeldFile {
  dev_t folderDevice;
  ino_t folderInode;
  dev_t device;
  ino_t inode;
  std::string name;
  std::string shown;
};

struct Registry {
  std::mutex mutex;
  std::map<unsigned long long, HeldFile> files;
  unsigned long long next = 0;
};

Registry& Held() {
  static Registry registry;
  return registry;
}

} // namespace

HeldRepositoryFile::HeldRepositoryFile(const struct stat& folder, const struct stat& file, std::string name,
                                       std::string shown) {
  Registry& registry = Held();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // Each holder gets its own number, so a file held twice stays registered until both holders are
  // gone.
  _id = ++registry.next;
  registry.files.emplace(
      _id, HeldFile{folder.st_dev, folder.st_ino, file.st_dev, file.st_ino, std::move(name), std::move(shown)});
}

HeldRepositoryFile::~HeldRepositoryFile() {
  Registry& registry = Held();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.files.erase(_id);
}

std::string HeldFileDescription(const struct stat& folder, const std::string& name, const struct stat* file) {
  Registry& registry = Held();
  std::lock_guard<std::mutex> lock(registry.mutex);
  for (const auto& [id, held] : registry.files) {
    const std::string opened = held.shown + ", which this program has open";
    // Device and inode identify the file itself, so it is recognised under another name or in
    // another folder. A null `file` leaves only the name checks.
    if (file && file->st_dev == held.device && file->st_ino == held.inode) return "it is the repository " + opened;
    if (folder.st_dev != held.folderDevice || folder.st_ino != held.folderInode) continue;
    if (name == held.name) return "it is the repository " + opened;
    for (const auto& [ending, what] : {std::pair<const char*, const char*>{"-wal", "the write-ahead log"},
                                       {"-shm", "the shared memory"},
                                       {"-journal", "the journal"}}) {
      // Companion files are known by name within the same folder: for "a.db", the name "a.db-wal"
      // is reported as its write-ahead log.
      if (name == held.name + ending) return std::string("it is ") + what + " of the repository " + opened;
    }
  }
  return "";
}

} // namespace qor
