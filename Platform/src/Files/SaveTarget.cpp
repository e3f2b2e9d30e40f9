// Follows the symbolic links of a save's target, so that the save replaces the user's real file
// and not the link to it.
#include "Platform/SaveTarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace qor {

namespace {

/// As the system allows in a path (SYMLOOP_MAX on Linux).
constexpr int kMaxLinks = 40;

/// The folder with its links resolved, as far as it exists; the rest is taken as written.
std::filesystem::path ResolvedFolder(const std::filesystem::path& folder) {
  std::error_code failure;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(folder, failure);
  return failure ? folder.lexically_normal() : resolved;
}

bool NamesAFolder(const std::filesystem::path& name) {
  return name.empty() || name == "." || name == "..";
}

} // namespace

std::filesystem::path ResolveSaveTarget(const std::filesystem::path& file, std::string& error) {
  if (file.native().find('\0') != std::string::npos) {
    // The system would read the name only up to that byte: another file.
    std::string shown;
    for (char c : file.native())
      shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    error = shown + ": cannot save (the file name holds a NUL byte)";
    return {};
  }
  std::error_code failure;
  std::filesystem::path current = std::filesystem::absolute(file, failure);
  if (failure) {
    error = file.string() + ": cannot save (" + failure.message() + ")";
    return {};
  }
  for (int links = 0; links <= kMaxLinks; ++links) {
    if (NamesAFolder(current.filename())) return ResolvedFolder(current);
    const std::filesystem::path candidate = ResolvedFolder(current.parent_path()) / current.filename();
    struct stat status {};
    if (::lstat(candidate.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return candidate;
    std::vector<char> target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : PATH_MAX) + 1);
    const ssize_t length = ::readlink(candidate.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
      error = file.string() + ": cannot save (reading the link " + candidate.string() + ": " +
              std::strerror(length < 0 ? errno : ENAMETOOLONG) + ")";
      return {};
    }
    const std::filesystem::path leadsTo(std::string(target.data(), static_cast<std::size_t>(length)));
    current = leadsTo.is_absolute() ? leadsTo : candidate.parent_path() / leadsTo;
  }
  error = file.string() + ": cannot save (" + std::strerror(ELOOP) + ")";
  return {};
}

} // namespace qor
