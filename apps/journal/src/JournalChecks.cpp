// The checks a journal passes before any of its commands runs.
#include "JournalChecks.h"

#include "Platform/Repository.h"
#include "Platform/SaveTarget.h"

#include <optional>
#include <system_error>

namespace zundrel {

namespace {

// Follows links in the part of the path that exists and accepts a tail that does not, as a file
// yet to be saved needs. If that fails, the path is only made absolute and tidied as text.
std::filesystem::path Resolved(const std::filesystem::path& path) {
  std::error_code failure;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, failure);
  return failure ? std::filesystem::absolute(path, failure).lexically_normal() : resolved;
}

bool IsInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  // Works on the text of the paths alone, so both must be resolved first. From `/j`, `/j/sub/a`
  // gives `sub/a` and is inside, `/k/a` gives `../k/a` and is not; the folder itself gives `.`.
  const std::filesystem::path relative = file.lexically_relative(folder);
  return !relative.empty() && relative != "." && *relative.begin() != "..";
}

bool IsSameFile(const std::filesystem::path& one, const std::filesystem::path& other) {
  std::error_code failure;
  // Compares the files on disk rather than their spelling, so a link to the journal is recognised.
  // If the target does not exist, the call fails and the answer is no.
  return std::filesystem::equivalent(one, other, failure) && !failure;
}

} // namespace

std::string JudgeSave(const std::filesystem::path& journal, const std::string& target, WritePolicy policy) {
  // A journal named without a folder has an empty parent path, which stands for the current
  // folder.
  const std::filesystem::path folder = Resolved(journal.parent_path().empty() ? "." : journal.parent_path());
  std::string error;
  const std::filesystem::path written = qor::ResolveSaveTarget(folder / target, error);
  if (written.empty()) return error;
  // Comes before the policy is looked at, so writing anywhere does not lift this refusal.
  if (IsSameFile(written, journal)) return "cannot save over the journal itself (" + target + ")";
  if (policy == WritePolicy::Anywhere || IsInside(written, folder)) return "";
  return "cannot save to " + target + ": it leads outside the journal's folder, to " + written.string() +
         " (zundrel replay --write-anywhere allows it)";
}

std::string JudgeRepository(const std::filesystem::path& journal, const std::string& model, WritePolicy policy) {
  if (!qor::IsRepositoryUrl(model) || policy == WritePolicy::Anywhere) return "";
  const std::filesystem::path folder = Resolved(journal.parent_path().empty() ? "." : journal.parent_path());
  std::string error;
  std::optional<qor::ProductAddress> address = qor::ParseProductUrl(model, folder, error);
  if (!address) return error;
  const std::string shown = qor::ShownAddress(*address);
  // Only an SQLite store has a file whose place can be compared with the folder, so the kind is
  // settled first.
  if (address->repository.kind != qor::StoreKind::Sqlite)
    return "cannot commit to " + shown + ": a journal commits only to an SQLite file inside its folder " +
           "(zundrel replay --write-anywhere allows it)";
  const std::filesystem::path written = qor::ResolveSaveTarget(address->repository.file, error);
  if (written.empty()) return error;
  if (IsSameFile(written, journal)) return "cannot commit to the journal itself (" + shown + ")";
  if (IsInside(written, folder)) return "";
  return "cannot commit to " + shown + ": it leads outside the journal's folder, to " + written.string() +
         " (zundrel replay --write-anywhere allows it)";
}

std::string CheckBeforeRunning(const ParsedJournal& journal, const std::filesystem::path& file, WritePolicy policy) {
  if (journal.commands.empty()) return file.string() + ": the journal holds no command, so it tests nothing";
  for (const JournalCommand& command : journal.commands) {
    std::string refusal;
    // Both verbs take exactly one word by their rules, so the first argument exists.
    if (command.verb == Verb::Save) refusal = JudgeSave(file, command.arguments[0], policy);
    if (command.verb == Verb::Model) refusal = JudgeRepository(file, command.arguments[0], policy);
    if (!refusal.empty()) return file.string() + ":" + std::to_string(command.line) + ": " + refusal;
  }
  return "";
}

} // namespace zundrel
