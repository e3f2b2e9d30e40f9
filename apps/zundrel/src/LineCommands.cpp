// The commands of versions and branches: each one write of the repository, said in one line.
#include "LineCommands.h"

#include "RepositoryAccess.h"

#include "Platform/ShownText.h"

namespace zundrel {

namespace {

using qor::EscapeControls;

/// The address of the version or branch `name` of the product `address` names.
qor::ProductAddress Named(const qor::ProductAddress& address, const std::string& name) {
  qor::ProductAddress named = address;
  named.name = name;
  // A revision in the copied address belongs to what that address named, so it is cleared and does
  // not appear beside the new name.
  named.revision = 0;
  return named;
}

int Failed(const std::string& message, std::ostream& errors) {
  // Returns the status as well, so a command can report and leave in one statement.
  errors << message << '\n';
  return kCannotRun;
}

/// "made by alice at 2026-...", escaped: what a repository holds cannot pass for lines of output.
std::string MadeBy(const std::string& by, const std::string& at) {
  return "made by " + EscapeControls(by) + " at " + EscapeControls(at);
}

std::string LineName(const std::string& line) {
  return line.empty() ? std::string("the main line") : "branch " + EscapeControls(line);
}

/// Where a branch starts, as `branch` and `branches` say it.
std::string Origin(const qor::ProductPoint& from, std::int64_t revision) {
  // With revision 7 the cases read "version A (revision 7)", "revision 7 of the main line" and,
  // for a whole line after the switch, "branch B at revision 7".
  switch (from.kind) {
  case qor::PointKind::Version:
    return "version " + EscapeControls(from.name) + " (revision " + std::to_string(revision) + ")";
  case qor::PointKind::Revision:
    return "revision " + std::to_string(revision) + " of " + LineName(from.line);
  case qor::PointKind::MainLine:
  case qor::PointKind::Branch:
    break;
  }
  return LineName(from.line) + " at revision " + std::to_string(revision);
}

} // namespace

int RunInit(const Options& options, std::ostream& out, std::ostream& errors) {
  std::string error;
  std::optional<qor::RepositoryAddress> address = qor::ParseRepositoryUrl(options.url, ".", error);
  // Initialize runs only on an address that was parsed. Both calls get the same `error`, so one
  // exit serves either failure.
  if (!address || !qor::Repository::Initialize(*address, error)) return Failed(error, errors);
  // The URL may hold a database password, so it is masked before it reaches the output. The roles
  // are mentioned for a PostgreSQL store alone.
  out << qor::MaskPassword(address->url) << ": an empty repository (schema 2)"
      << (address->kind == qor::StoreKind::Postgresql
              ? ", with the roles zundrel_reader, zundrel_editor and zundrel_releaser; GRANT one to each login"
              : "")
      << '\n';
  return 0;
}

int RunVersion(const Options& options, std::ostream& out, std::ostream& errors) {
  std::string error;
  std::optional<OpenedProduct> opened = OpenProductAddress(options.url, qor::Repository::OpenMode::Existing, error);
  if (!opened) return Failed(error, errors);
  const qor::CommitOutcome outcome =
      opened->repository->MakeVersion(opened->address, options.name, options.message, options.author);
  // From here the reason for a refusal is in the outcome's message; `error` belongs to the opening
  // of the product.
  if (!outcome.Committed()) return Failed(outcome.message, errors);
  // The opened address names what the version was made from, so Named puts the new version's name
  // in its place for the output.
  out << qor::ShownAddress(Named(opened->address, options.name)) << ": version of revision " << outcome.revision
      << ", in work\n";
  return 0;
}

int RunMoveVersion(const Options& options, qor::VersionState state, std::ostream& out, std::ostream& errors) {
  std::string error;
  std::optional<OpenedProduct> opened = OpenProductAddress(options.url, qor::Repository::OpenMode::Existing, error);
  if (!opened) return Failed(error, errors);
  // Serves both release and obsolete, with the target state chosen by the caller. No rule about
  // allowed moves is kept here: a refusal comes back through the outcome.
  const qor::CommitOutcome outcome = opened->repository->MoveVersion(opened->address, state, options.author);
  if (!outcome.Committed()) return Failed(outcome.message, errors);
  // The address is shown as given, because it already names the version that moved.
  out << qor::ShownAddress(opened->address) << ": " << qor::VersionStateName(state) << '\n';
  return 0;
}

int RunBranch(const Options& options, std::ostream& out, std::ostream& errors) {
  std::string error;
  std::optional<OpenedProduct> opened = OpenProductAddress(options.url, qor::Repository::OpenMode::Existing, error);
  if (!opened) return Failed(error, errors);
  // Resolved before the write, for two reasons: an address that leads nowhere ends the command
  // with nothing made, and the point tells Origin whether the branch starts at a version, a
  // revision or a line. The revision number itself comes from the outcome.
  std::optional<qor::ProductPoint> from = opened->repository->Resolve(opened->address, error);
  if (!from) return Failed(error, errors);
  const qor::CommitOutcome outcome = opened->repository->MakeBranch(opened->address, options.name, options.author);
  if (!outcome.Committed()) return Failed(outcome.message, errors);
  out << qor::ShownAddress(Named(opened->address, options.name)) << ": branch from " << Origin(*from, outcome.revision)
      << '\n';
  return 0;
}

int RunBranches(const Options& options, std::ostream& out, std::ostream& errors) {
  std::string error;
  std::optional<OpenedProduct> opened = OpenProductAddress(options.url, qor::Repository::OpenMode::Existing, error);
  if (!opened) return Failed(error, errors);
  // Only the root is passed on below, so the branch or version in a longer address would be
  // ignored without a word; such an address is refused instead.
  if (!opened->address.NamesMainLine())
    return Failed("zundrel branches takes a product, URL#ROOT, not one of its branches or versions", errors);
  const std::vector<qor::LineInfo> lines = opened->repository->Lines(opened->address.root, error);
  // Versions are read only if the lines were read without error, so a first error is not
  // overwritten. Failure is told by `error`, not by an empty list, since a product may have no
  // versions.
  const std::vector<qor::VersionInfo> versions =
      error.empty() ? opened->repository->Versions(opened->address.root, error) : std::vector<qor::VersionInfo>{};
  // Tested before the first output, so a failed read leaves no half listing on `out`.
  if (!error.empty()) return Failed(error, errors);
  out << "branches of " << qor::ShownAddress(opened->address) << ":\n";
  for (const qor::LineInfo& line : lines) {
    out << "  " << (line.name.empty() ? std::string("(main line)") : EscapeControls(line.name)) << "  head "
        << line.head << "  " << MadeBy(line.createdBy, line.createdAt);
    // The main line, whose name is empty, starts from no other line and so gets no origin.
    if (!line.name.empty()) out << ", from revision " << line.fromRevision << " of " << LineName(line.fromLine);
    out << '\n';
  }
  out << "versions:" << (versions.empty() ? " none" : "") << '\n';
  for (const qor::VersionInfo& version : versions) {
    out << "  " << EscapeControls(version.name) << "  revision " << version.revision << "  "
        << qor::VersionStateName(version.State()) << "  " << MadeBy(version.createdBy, version.createdAt);
    if (!version.message.empty()) out << "  \"" << EscapeControls(version.message) << '"';
    out << '\n';
    // The state changes follow their version, indented deeper, in the order in which the
    // repository gives them.
    for (const qor::VersionStateChange& change : version.states)
      out << "    " << qor::VersionStateName(change.state) << ": " << EscapeControls(change.by) << " at "
          << EscapeControls(change.at) << '\n';
  }
  return 0;
}

} // namespace zundrel
