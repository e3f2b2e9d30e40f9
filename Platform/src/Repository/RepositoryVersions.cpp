// Versions: a name for a revision that never changes, and the log of its release states (in work,
// released, obsolete), each move recorded with who and when.
#include "Platform/Repository.h"

#include "Platform/ShownText.h"
#include "Repository/Outcomes.h"
#include "Repository/PointAddress.h"
#include "Repository/Points.h"
#include "Repository/Signatures.h"

namespace qor {

using namespace repository;

namespace {

// The inverse of VersionStateName, found by trying each state. A state added to the enum must be
// added to this list too, or its stored name will not be recognised.
std::optional<VersionState> StateNamed(std::string_view name) {
  for (VersionState state : {VersionState::InWork, VersionState::Released, VersionState::Obsolete})
    if (VersionStateName(state) == name) return state;
  return std::nullopt;
}

/// The moves a version may make: in work to released or obsolete, released to obsolete.
bool MayMove(VersionState from, VersionState to) {
  // Obsolete is final, and no state may move to itself: in work to in work is refused, as is
  // released back to in work.
  return (from == VersionState::InWork && to != VersionState::InWork) ||
         (from == VersionState::Released && to == VersionState::Obsolete);
}

/// The states of the version `name`, oldest first.
std::vector<VersionStateChange> StatesOf(Transaction& transaction, const std::string& root, const std::string& name) {
  std::vector<VersionStateChange> states;
  // Ordered by seq and not by time, because MoveVersion takes the last element as the state the
  // version is in now.
  transaction.Run("SELECT state, changed_by, login, changed_at FROM version_states WHERE root = $1 AND name = $2 "
                  "ORDER BY seq",
                  {root, name}, [&](const SqlRow& row) {
                    // A state text that StateNamed does not know is read as in work.
                    states.push_back({StateNamed(row.Text(0)).value_or(VersionState::InWork), std::string(row.Text(1)),
                                      std::string(row.Text(2)), std::string(row.Text(3))});
                  });
  return states;
}

void InsertState(Transaction& transaction, const std::string& root, const std::string& name, std::int64_t seq,
                 VersionState state, const Signature& signature) {
  // Moves are only ever added as new rows, never written over old ones; the caller gives the seq,
  // 0 for a new version and the length of the log for a move.
  transaction.Run(
      "INSERT INTO version_states (root, name, seq, state, changed_by, login, changed_at) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7)",
      {root, name, seq, std::string(VersionStateName(state)), signature.author, signature.login, NowText()});
}

} // namespace

// These words are stored in version_states as well as shown to users, so changing one would leave
// the rows already written unreadable to StateNamed.
std::string_view VersionStateName(VersionState state) {
  switch (state) {
  case VersionState::Released:
    return "released";
  case VersionState::Obsolete:
    return "obsolete";
  case VersionState::InWork:
    break;
  }
  return "in work";
}

CommitOutcome Repository::MakeVersion(const ProductAddress& address, const std::string& name,
                                      const std::string& message, const std::string& author) {
  const ProductAddress of{_address, address.root, address.name, address.revision};
  const std::string& root = of.root;
  const std::string prefix =
      "cannot make the version " + EscapeControls(name) + " of " + EscapeControls(ShownAddress(of)) + ": ";
  std::string why = PointNameProblem(name);
  // The checks run in turn and stop at the first problem: the name, then the signature, then the
  // store. Each writes its reason to `why`, and no transaction is begun unless it is still empty.
  const std::optional<Signature> signature = why.empty() ? SignatureFor(*_store, author, why) : std::nullopt;
  if (signature) _store->PrepareWrites(why);
  if (!why.empty()) return Outcome(CommitOutcome::Result::Failed, prefix + why);

  Transaction transaction(*_store);
  transaction.BeginWrite();
  // The product's row first: a commit to the head being named waits, or is waited for.
  NextRevision(transaction, {root, ""});
  // Resolved after the product's row is taken, so that a head named here is the one the last
  // commit left. The number NextRevision gave is dropped, since naming a revision makes no new
  // one.
  const std::optional<ProductPoint> point = ResolvePoint(transaction, of);
  // Branches and versions share one set of names within a product, so a version may not take a
  // branch's name either.
  if (transaction.Ok() && !OwnerOfName(transaction, root, name).empty())
    return Outcome(CommitOutcome::Result::Refused,
                   prefix + "it names a branch or a version of " + EscapeControls(root) + " already");
  const std::int64_t revision = point ? point->revision : 0;
  transaction.Run("INSERT INTO versions (root, name, revision, message, created_by, created_at) "
                  "VALUES ($1, $2, $3, $4, $5, $6)",
                  {root, name, revision, message, signature->author, NowText()});
  // The log starts at seq 0 in the same transaction as the version's row, so neither is stored
  // without the other.
  InsertState(transaction, root, name, 0, VersionState::InWork, *signature);
  if (!transaction.Commit()) return Outcome(CommitOutcome::Result::Failed, prefix + transaction.Error());
  // Gives back the revision that was named, not a new one.
  return Outcome(CommitOutcome::Result::Committed, {}, revision);
}

CommitOutcome Repository::MoveVersion(const ProductAddress& address, VersionState state, const std::string& author) {
  const ProductAddress version{_address, address.root, address.name, address.revision};
  const std::string& root = version.root;
  const std::string prefix =
      "cannot make " + EscapeControls(ShownAddress(version)) + " " + std::string(VersionStateName(state)) + ": ";
  std::string why;
  const std::optional<Signature> signature = SignatureFor(*_store, author, why);
  if (signature) _store->PrepareWrites(why);
  if (!why.empty()) return Outcome(CommitOutcome::Result::Failed, prefix + why);

  Transaction transaction(*_store);
  transaction.BeginWrite();
  const std::optional<ProductPoint> point = ResolvePoint(transaction, version);
  // Branches and plain revisions have no release states, so an address that leads to one of them
  // is turned away before the log is read.
  if (point && point->kind != PointKind::Version)
    return Outcome(CommitOutcome::Result::Failed, prefix + "it is " + DescribePoint(*point) + ", not a version");
  const std::vector<VersionStateChange> states = StatesOf(transaction, root, version.name);
  // The log is the only record read for the state; a version with no rows in it counts as in work.
  const VersionState now = states.empty() ? VersionState::InWork : states.back().state;
  // Asking for in work on a version in work answers "it is in work, which it stays"; a released
  // version gets the longer ending because it still has one move left, to obsolete.
  if (transaction.Ok() && !MayMove(now, state))
    return Outcome(CommitOutcome::Result::Refused,
                   prefix + "it is " + std::string(VersionStateName(now)) +
                       (now == VersionState::Released ? ", which a released version stays until it is obsolete"
                                                      : ", which it stays"));
  // The log's length is the next seq, because seqs start at 0 and grow by one: after rows 0 and 1
  // the next is 2.
  InsertState(transaction, root, version.name, static_cast<std::int64_t>(states.size()), state, *signature);
  if (!transaction.Commit()) return Outcome(CommitOutcome::Result::Failed, prefix + transaction.Error());
  // The move leaves the version on the revision it has always named.
  return Outcome(CommitOutcome::Result::Committed, {}, point->revision);
}

std::vector<VersionInfo> Repository::Versions(const std::string& root, std::string& error) {
  std::vector<VersionInfo> versions;
  Transaction transaction(*_store);
  transaction.BeginRead();
  // The states are left empty here and filled once this query is done, with one query for each
  // version.
  transaction.Run("SELECT name, revision, message, created_by, created_at FROM versions WHERE root = $1 ORDER BY name",
                  {root}, [&](const SqlRow& row) {
                    versions.push_back({std::string(row.Text(0)),
                                        row.Integer(1),
                                        std::string(row.Text(2)),
                                        std::string(row.Text(3)),
                                        std::string(row.Text(4)),
                                        {}});
                  });
  for (VersionInfo& version : versions)
    version.states = StatesOf(transaction, root, version.name);
  // Failures of any query above show up here. A partly read list is dropped, and `error` is set
  // only in this case, so a caller tells "no versions" from "not read" by `error`.
  if (!transaction.Commit()) {
    error = "cannot read the versions of " + Shown() + "#" + EscapeControls(root) + ": " + transaction.Error();
    return {};
  }
  return versions;
}

} // namespace qor
