// Resolves paths beneath a folder's descriptor: openat2 with RESOLVE_BENEATH where the kernel has
// it, else one component at a time, each folder opened with O_NOFOLLOW from the one before.
#include "Platform/ConfinedFolder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <vector>

namespace qor {

namespace {

/// As the system allows in a path (SYMLOOP_MAX on Linux).
constexpr int kMaxLinks = 40;

std::atomic<bool> walkOnly{false};

struct Resolution {
  FileDescriptor folder;
  ConfinedFolder::Failure failure = ConfinedFolder::Failure::None;
  int code = 0;
};

Resolution Failed(ConfinedFolder::Failure failure, int code) {
  Resolution resolution;
  resolution.failure = failure;
  resolution.code = code;
  return resolution;
}

std::string ReadLink(int folder, const char* name, int& code) {
  std::vector<char> text(PATH_MAX + 1);
  const ssize_t length = ::readlinkat(folder, name, text.data(), text.size());
  if (length < 0 || static_cast<std::size_t>(length) >= text.size()) {
    code = length < 0 ? errno : ENAMETOOLONG;
    return {};
  }
  code = 0;
  return std::string(text.data(), static_cast<std::size_t>(length));
}

std::deque<std::string> ComponentsOf(const std::string& path) {
  std::deque<std::string> components;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) components.emplace_back(path, start, end - start);
    start = end + 1;
  }
  return components;
}

/// `link`, an absolute path, as a path from the folder at `root`; false when it is not inside.
bool FromRoot(const std::filesystem::path& root, const std::string& link, std::string& relative) {
  const std::filesystem::path inside = std::filesystem::path(link).lexically_normal().lexically_relative(root);
  if (inside.empty() || *inside.begin() == "..") return false;
  relative = inside == "." ? std::string() : inside.string();
  return true;
}

/// Opens the folder `path` beneath `root` one component at a time: each opened with O_NOFOLLOW from
/// the folder before it, links read and walked in their place, ".." taken back along the walk.
Resolution WalkBeneath(int root, const std::filesystem::path& rootPath, const std::filesystem::path& givenPath,
                       const std::string& path, int& links) {
  std::vector<FileDescriptor> walked;
  walked.emplace_back(::fcntl(root, F_DUPFD_CLOEXEC, 0));
  if (!walked.back().IsOpen()) return Failed(ConfinedFolder::Failure::Unreachable, errno);
  std::deque<std::string> left = ComponentsOf(path);
  while (!left.empty()) {
    const std::string component = std::move(left.front());
    left.pop_front();
    if (component == ".") continue;
    if (component == "..") {
      if (walked.size() == 1) return Failed(ConfinedFolder::Failure::LeadsOutside, EXDEV);
      walked.pop_back();
      continue;
    }
    FileDescriptor next(::openat(walked.back().Get(), component.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!next.IsOpen()) return Failed(ConfinedFolder::Failure::Unreachable, errno);
    struct stat status {};
    if (::fstat(next.Get(), &status) != 0) return Failed(ConfinedFolder::Failure::Unreachable, errno);
    if (S_ISDIR(status.st_mode)) {
      walked.push_back(std::move(next));
      continue;
    }
    if (!S_ISLNK(status.st_mode)) return Failed(ConfinedFolder::Failure::Unreachable, ENOTDIR);
    if (++links > kMaxLinks) return Failed(ConfinedFolder::Failure::TooManyLinks, ELOOP);
    int code = 0;
    // The link that was opened, not whatever has its name now.
    std::string target = ReadLink(next.Get(), "", code);
    if (code != 0) return Failed(ConfinedFolder::Failure::Unreachable, code);
    if (!target.empty() && target.front() == '/') {
      std::string relative;
      if (!FromRoot(rootPath, target, relative) && !FromRoot(givenPath, target, relative))
        return Failed(ConfinedFolder::Failure::LeadsOutside, EXDEV);
      walked.resize(1);
      target = relative;
    }
    std::deque<std::string> spliced = ComponentsOf(target);
    left.insert(left.begin(), spliced.begin(), spliced.end());
  }
  Resolution resolution;
  resolution.folder = std::move(walked.back());
  return resolution;
}

/// The kernel's own resolution beneath `root`; answers with ENOSYS (and the like) when it cannot
/// say, so that the walk decides.
Resolution KernelBeneath(int root, const std::string& path) {
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long descriptor = ::syscall(SYS_openat2, root, path.empty() ? "." : path.c_str(), &how, sizeof how);
  if (descriptor >= 0) {
    Resolution resolution;
    resolution.folder = FileDescriptor(static_cast<int>(descriptor));
    return resolution;
  }
  return Failed(ConfinedFolder::Failure::Unreachable, errno);
}

/// Opens the folder `path` beneath `root`.
Resolution OpenFolderBeneath(int root, const std::filesystem::path& rootPath, const std::filesystem::path& givenPath,
                             const std::string& path, int& links) {
  if (!walkOnly.load(std::memory_order_relaxed)) {
    Resolution kernel = KernelBeneath(root, path);
    // EXDEV: it leaves the folder, or an absolute link that may lead back inside, which only the
    // walk reads; ENOSYS, EPERM: a kernel or a sandbox without openat2; EAGAIN: a rename raced it.
    if (kernel.folder.IsOpen() || (kernel.code != EXDEV && kernel.code != ENOSYS && kernel.code != EPERM &&
                                   kernel.code != EAGAIN && kernel.code != E2BIG && kernel.code != ELOOP))
      return kernel;
  }
  return WalkBeneath(root, rootPath, givenPath, path, links);
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string LeafOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

FileDescriptor::~FileDescriptor() {
  if (_descriptor >= 0) ::close(_descriptor);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (_descriptor >= 0) ::close(_descriptor);
    _descriptor = other.Release();
  }
  return *this;
}

ConfinedFolder::ConfinedFolder(FileDescriptor descriptor, std::filesystem::path path, std::filesystem::path given)
    : _descriptor(std::move(descriptor)), _path(std::move(path)), _given(std::move(given)) {}

bool ConfinedFolder::FromFolder(const std::string& absolute, std::string& relative) const {
  return FromRoot(_path, absolute, relative) || FromRoot(_given, absolute, relative);
}

ConfinedFolder::~ConfinedFolder() = default;

void ConfinedFolder::UseComponentWalkOnly(bool only) {
  walkOnly.store(only, std::memory_order_relaxed);
}

std::unique_ptr<ConfinedFolder> ConfinedFolder::Open(const std::filesystem::path& folder, std::string& error) {
  FileDescriptor descriptor(::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!descriptor.IsOpen()) {
    error = folder.string() + ": cannot open the folder (" + std::strerror(errno) + ")";
    return nullptr;
  }
  // The path the descriptor has now, for absolute links and messages; the descriptor stays the
  // folder whatever its path becomes.
  int code = 0;
  const std::string path = ReadLink(AT_FDCWD, ("/proc/self/fd/" + std::to_string(descriptor.Get())).c_str(), code);
  std::error_code failure;
  std::filesystem::path shown = code == 0 && !path.empty() && path.front() == '/'
                                    ? std::filesystem::path(path)
                                    : std::filesystem::weakly_canonical(std::filesystem::absolute(folder), failure);
  std::filesystem::path given = std::filesystem::absolute(folder.empty() ? "." : folder, failure).lexically_normal();
  if (!given.empty() && given.filename().empty()) given = given.parent_path();
  return std::unique_ptr<ConfinedFolder>(new ConfinedFolder(std::move(descriptor), std::move(shown), std::move(given)));
}

std::optional<ConfinedPlace> ConfinedFolder::Resolve(const std::filesystem::path& path, Failure& failure,
                                                     std::string& error) const {
  failure = Failure::None;
  std::string relative = path.string();
  if (!relative.empty() && relative.front() == '/' && !FromFolder(relative, relative)) {
    failure = Failure::LeadsOutside;
    error = std::strerror(EXDEV);
    return std::nullopt;
  }
  int links = 0;
  while (true) {
    std::string parent = ParentOf(relative);
    std::string name = LeafOf(relative);
    if (name.empty() || name == "." || name == "..") {
      // A path that names a folder: its place is the folder itself, as "." in it (assigned as one
      // character: a literal makes GCC 12 at -O3 warn of an overlapping copy).
      parent = relative;
      name.assign(1, '.');
    }
    Resolution opened = OpenFolderBeneath(Descriptor(), _path, _given, parent, links);
    if (!opened.folder.IsOpen()) {
      failure = opened.failure == Failure::None ? Failure::Unreachable : opened.failure;
      if (opened.code == EXDEV) failure = Failure::LeadsOutside;
      if (opened.code == ELOOP) failure = Failure::TooManyLinks;
      error = std::strerror(opened.code);
      return std::nullopt;
    }
    struct stat status {};
    const bool exists = ::fstatat(opened.folder.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists || !S_ISLNK(status.st_mode)) {
      ConfinedPlace place;
      place.folder = std::move(opened.folder);
      place.name = name;
      place.shown = (_path / relative).lexically_normal();
      return place;
    }
    if (++links > kMaxLinks) {
      failure = Failure::TooManyLinks;
      error = std::strerror(ELOOP);
      return std::nullopt;
    }
    int code = 0;
    std::string target = ReadLink(opened.folder.Get(), name.c_str(), code);
    if (code != 0) {
      failure = Failure::Unreachable;
      error = std::strerror(code);
      return std::nullopt;
    }
    if (!target.empty() && target.front() == '/') {
      if (!FromFolder(target, relative)) {
        failure = Failure::LeadsOutside;
        error = std::strerror(EXDEV);
        return std::nullopt;
      }
      continue;
    }
    // Read from the folder that holds the link, as the system reads it: the kernel (or the walk)
    // takes ".." from where the path really is.
    if (!parent.empty()) {
      parent += '/';
      target.insert(0, parent);
    }
    relative = std::move(target);
  }
}

} // namespace qor
