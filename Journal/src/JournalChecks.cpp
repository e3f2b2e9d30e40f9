// The checks a journal passes before any of its commands runs.
#include "Journal/JournalChecks.h"

#include "Platform/Repository.h"
#include "Platform/SaveTarget.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <system_error>

namespace zundrel {

namespace {

// Follows links in the part of the path that exists and tidies the rest by text, so a file still
// to be written can be resolved too. If that fails, the absolute path is normalised by text alone.
std::filesystem::path Resolved(const std::filesystem::path& path) {
  std::error_code failure;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, failure);
  return failure ? std::filesystem::absolute(path, failure).lexically_normal() : resolved;
}

// A journal given by its bare name has an empty parent path, which stands for the current folder.
std::filesystem::path FolderOf(const std::filesystem::path& journal) {
  return Resolved(journal.parent_path().empty() ? "." : journal.parent_path());
}

// Compares by text only, so both paths must be resolved beforehand. For the folder /j, /j/out/a
// gives out/a and is inside, /x/a gives ../x/a and is not, and /j itself gives "." and is not.
bool IsInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  const std::filesystem::path relative = file.lexically_relative(folder);
  return !relative.empty() && relative != "." && *relative.begin() != "..";
}

// A comparison that fails, for instance because neither file exists yet, counts as different
// files.
bool IsSameFile(const std::filesystem::path& one, const std::filesystem::path& other) {
  std::error_code failure;
  return std::filesystem::equivalent(one, other, failure) && !failure;
}

/// The status of what `path` leads to beneath `folder`; null when it leads nowhere there.
std::optional<struct stat> StatusBeneath(const qor::ConfinedFolder& folder, const std::filesystem::path& path,
                                         qor::ConfinedFolder::Failure& failure) {
  std::string why;
  std::optional<qor::ConfinedPlace> place = folder.Resolve(path, failure, why);
  struct stat status {};
  // The last name is looked up from the folder that Resolve opened, and a link of that name is
  // described as a link, not followed. The failure is left for the caller, who must tell a path
  // leading outside from one not reachable yet.
  if (!place || ::fstatat(place->folder.Get(), place->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return std::nullopt;
  return status;
}

// Device and inode together identify a file whatever name it was reached by.
bool IsFile(const struct stat& status, const std::filesystem::path& file) {
  struct stat other {};
  return ::stat(file.c_str(), &other) == 0 && other.st_dev == status.st_dev && other.st_ino == status.st_ino;
}

} // namespace

std::unique_ptr<qor::ConfinedFolder> OpenJournalFolder(const std::filesystem::path& journal, std::string& error) {
  return qor::ConfinedFolder::Open(journal.parent_path().empty() ? "." : journal.parent_path(), error);
}

// Returns the reason for a refusal, or an empty string when the save may go ahead. The check
// against the journal itself comes before the policy, so writing anywhere does not lift it.
std::string JudgeSave(const std::filesystem::path& journal, const std::string& target, WritePolicy policy,
                      const qor::ConfinedFolder* confined) {
  const std::filesystem::path folder = FolderOf(journal);
  std::string error;
  // Joining with an absolute target drops the folder, so such a target is judged as it stands.
  const std::filesystem::path written = qor::ResolveSaveTarget(folder / target, error);
  if (written.empty()) return error;
  if (IsSameFile(written, journal)) return "cannot save over the journal itself (" + target + ")";
  if (policy == WritePolicy::Anywhere) return "";
  const std::string outside = "cannot save to " + target + ": it leads outside the journal's folder, to " +
                              written.string() + " (zundrel replay --write-anywhere allows it)";
  // Without an opened folder, the resolved path is the only thing to judge by.
  if (!confined) return IsInside(written, folder) ? "" : outside;
  qor::ConfinedFolder::Failure failure = qor::ConfinedFolder::Failure::None;
  const std::optional<struct stat> status = StatusBeneath(*confined, target, failure);
  if (failure == qor::ConfinedFolder::Failure::LeadsOutside) return outside;
  // What cannot be reached yet (a folder still to come) is judged by its path.
  if (failure == qor::ConfinedFolder::Failure::Unreachable && !IsInside(written, folder)) return outside;
  // Compares the file found through the opened folder as well, since the earlier check went by the
  // resolved path.
  if (status && IsFile(*status, journal)) return "cannot save over the journal itself (" + target + ")";
  return "";
}

std::string JudgeRepository(const std::filesystem::path& journal, const std::string& model, WritePolicy policy,
                            const qor::ConfinedFolder* confined) {
  // A model that is not a repository address passes here without being judged, as does everything
  // under the policy that allows writing anywhere.
  if (!qor::IsRepositoryUrl(model) || policy == WritePolicy::Anywhere) return "";
  const std::filesystem::path folder = FolderOf(journal);
  std::string error;
  std::optional<qor::ProductAddress> address = qor::ParseProductUrl(model, folder, error);
  if (!address) return error;
  const std::string shown = qor::ShownAddress(*address);
  const std::string allows = " (zundrel replay --write-anywhere allows it)";
  if (address->repository.kind != qor::StoreKind::Sqlite)
    return "cannot commit to " + shown + ": a journal commits only to an SQLite file inside its folder" + allows;
  const std::filesystem::path written = qor::ResolveSaveTarget(address->repository.file, error);
  if (written.empty()) return error;
  if (IsSameFile(written, journal)) return "cannot commit to the journal itself (" + shown + ")";
  const std::string outside =
      "cannot commit to " + shown + ": it leads outside the journal's folder, to " + written.string() + allows;
  // Stays empty when there is no file yet; the link count below is then not looked at.
  std::optional<struct stat> status;
  if (confined) {
    qor::ConfinedFolder::Failure failure = qor::ConfinedFolder::Failure::None;
    status = StatusBeneath(*confined, address->repository.file, failure);
    if (failure == qor::ConfinedFolder::Failure::LeadsOutside) return outside;
    if (failure == qor::ConfinedFolder::Failure::Unreachable && !IsInside(written, folder)) return outside;
  } else {
    // With no opened folder the path is judged first, and the status is then taken from the
    // resolved file.
    if (!IsInside(written, folder)) return outside;
    struct stat found {};
    if (::stat(written.c_str(), &found) == 0) status = found;
  }
  // Another name of the file may be anywhere: it is committed to only as a file of the folder alone.
  if (status && S_ISREG(status->st_mode) && status->st_nlink > 1) {
    // The count includes the name being used, so a count of 3 is reported as "2 other hard links".
    // A resolved path cannot reveal those other names.
    const auto others = static_cast<unsigned long>(status->st_nlink - 1);
    return "cannot commit to " + shown + ": it has " + std::to_string(others) +
           (others == 1 ? " other hard link" : " other hard links") + ", which may lead outside the journal's folder" +
           allows;
  }
  return "";
}

// Judges the commands in journal order and reports the first refusal as file, line and reason; an
// empty string lets the journal run. Only save and model commands are judged, and both must
// already carry their first argument.
std::string CheckBeforeRunning(const ParsedJournal& journal, const std::filesystem::path& file, WritePolicy policy,
                               const qor::ConfinedFolder* folder) {
  if (journal.commands.empty()) return file.string() + ": the journal holds no command, so it tests nothing";
  for (const JournalCommand& command : journal.commands) {
    std::string refusal;
    if (command.verb == Verb::Save) refusal = JudgeSave(file, command.arguments[0], policy, folder);
    if (command.verb == Verb::Model) refusal = JudgeRepository(file, command.arguments[0], policy, folder);
    if (!refusal.empty()) return file.string() + ":" + std::to_string(command.line) + ": " + refusal;
  }
  return "";
}

} // namespace zundrel
