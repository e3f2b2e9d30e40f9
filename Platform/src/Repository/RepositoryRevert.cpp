// Reverts: a revision undone by a new one, refused when a later change would be undone with it.
#include "Platform/Repository.h"

#include "Platform/ShownText.h"
#include "Repository/PointAddress.h"
#include "Repository/Points.h"
#include "Repository/RevisionGraph.h"
#include "Repository/Rows.h"
#include "Repository/Signatures.h"

namespace qor {

using namespace repository;

namespace {

/// A change row of the reverted revision, and what the store holds there now.
struct RevertedChange {
  // One of the change kinds in Rows.h. The code below tests for a parameter and an order change
  // and takes whatever is left as a publications change.
  std::string kind;
  std::string path;
  // The state before the reverted revision, which WriteReverting puts back.
  std::string old;
  // The state the reverted revision left; it has to match `current` or the revert is refused.
  std::string now;
  // Stays empty until FindLaterChange reads it; it then becomes the "before" state of the new
  // change row.
  std::string current;
};

/// The changes revision `number` made, in their order; refuses the import and a revision that
/// is not there.
std::vector<RevertedChange> ChangesOf(Transaction& transaction, const std::string& root, std::int64_t number) {
  std::vector<RevertedChange> changes;
  bool found = false;
  // Only the row's presence matters. Both refusals below are recorded in the transaction and reach
  // the user when Commit fails.
  transaction.Run("SELECT command FROM revisions WHERE root = $1 AND revision = $2", {root, number},
                  [&](const SqlRow&) { found = true; });
  if (transaction.Ok() && !found) transaction.Fail("there is no such revision");
  if (transaction.Ok() && number == 1) transaction.Fail("it is the import, which made the product");
  transaction.Run("SELECT kind, path, old_state, new_state FROM changes WHERE root = $1 AND revision = $2 ORDER BY seq",
                  {root, number}, [&](const SqlRow& row) {
                    changes.push_back({std::string(row.Text(0)),
                                       std::string(row.Text(1)),
                                       std::string(row.Text(2)),
                                       std::string(row.Text(3)),
                                       {}});
                  });
  return changes;
}

/// What the revision made must still be there: a later change is never silently undone. Empty
/// when nothing changed since; reads what each change's place holds now on the way.
std::string FindLaterChange(Transaction& transaction, const LineKey& key, std::vector<RevertedChange>& changes,
                            std::int64_t storedPublications) {
  const std::string& root = key.root;
  for (RevertedChange& change : changes) {
    // An empty answer also comes from a failed transaction, so the caller may take it as "no
    // conflict" only while the transaction is Ok.
    if (!transaction.Ok()) return {};
    std::int64_t version = 0;
    if (change.kind == kParameterChange) {
      transaction.Run("SELECT entry, version FROM nodes WHERE root = $1 AND line = $2 AND path = $3",
                      {root, key.line, change.path}, [&](const SqlRow& row) {
                        change.current = row.Text(0);
                        version = row.Integer(1);
                      });
      // States are compared, not versions. If revision 5 made A into B, 6 made it C and 7 made it
      // B again, 5 can still be reverted; the version only tells whom to name.
      if (change.current != change.now)
        return change.path + " was changed again by " + WhoAndWhen(transaction, root, version);
    } else if (change.kind == kOrderChange) {
      transaction.Run("SELECT order_version FROM nodes WHERE root = $1 AND line = $2 AND path = $3",
                      {root, key.line, change.path}, [&](const SqlRow& row) { version = row.Integer(0); });
      // Goes through IdsText because the comparison is of texts: the same ids written in another
      // layout would look like a later change.
      change.current = IdsText(StoredOrder(transaction, key, change.path));
      if (change.current != change.now)
        return "the order of " + change.path + "'s parameters was changed again by " +
               WhoAndWhen(transaction, root, version);
    } else {
      // A line's publications are compared as one list, so a later change to a single one of them
      // blocks the revert of the whole.
      change.current = CurrentPublications(transaction, key);
      if (change.current != change.now)
        return "the publications of " + root + " were changed again by " +
               WhoAndWhen(transaction, root, storedPublications);
    }
  }
  return {};
}

/// Writes the revision that puts back what each change replaced, with its change rows.
void WriteReverting(Transaction& transaction, const LineKey& key, std::int64_t revision,
                    const std::vector<RevertedChange>& changes, const RevisionRow& row) {
  InsertRevision(transaction, key, revision, row);
  ChangeRows rows(transaction, key.root, revision);
  for (const RevertedChange& change : changes) {
    if (change.kind == kParameterChange) {
      // Stamps the entry with the new revision, so that a later conflict names the revert and not
      // the revision it undid.
      WriteEntry(transaction, key, change.path, change.old, revision);
    } else if (change.kind == kOrderChange) {
      // Parses without throwing. Text that is not a list gives no ids, and WriteOrder then leaves
      // the places alone and only stamps the owner.
      const json ids = json::parse(change.old, nullptr, false);
      WriteOrder(transaction, key, change.path,
                 ids.is_array() ? ids.get<std::vector<std::string>>() : std::vector<std::string>{}, revision);
    } else {
      WritePublications(transaction, key, json::parse(change.old, nullptr, false), revision);
    }
    // Before and after are swapped against the reverted row, which lets a revert be reverted: if
    // revision 5 made A into B, its revert records B to A, and reverting that writes B back.
    rows.Add(change.kind, change.path, change.current, change.old);
  }
}

} // namespace

CommitOutcome Repository::Revert(const std::string& root, std::int64_t number, const std::string& author) {
  return Revert(ProductAddress{_address, root, "", 0}, number, author);
}

CommitOutcome Repository::Revert(const ProductAddress& address, std::int64_t number, const std::string& author) {
  // Only the root, name and revision are taken from the caller; the address is this repository's
  // own.
  const ProductAddress here{_address, address.root, address.name, address.revision};
  const std::string& root = here.root;
  CommitOutcome outcome;
  const std::string command = "revert " + std::to_string(number);
  const std::string prefix =
      "cannot revert revision " + std::to_string(number) + " of " + EscapeControls(ShownAddress(here)) + ": ";
  std::string why;
  const std::optional<Signature> signature = SignatureFor(*_store, author, why);
  // Signing and preparing the store come before the transaction and report through the same `why`,
  // so a failure here ends the call with no transaction begun.
  if (signature) _store->PrepareWrites(why);
  if (!why.empty()) {
    outcome.message = prefix + why;
    return outcome;
  }
  Transaction transaction(*_store);
  transaction.BeginWrite();
  const std::optional<ProductPoint> point = ResolvePoint(transaction, here);
  if (point && point->ReadOnly()) {
    outcome.result = CommitOutcome::Result::ReadOnly;
    outcome.message = prefix + ShownAddress(here) + " is " + DescribePoint(*point) +
                      ", which never changes; revert on a branch of it (zundrel branch " + ShownAddress(here) + " NEW)";
    return outcome;
  }
  const LineKey key{root, point ? point->line : std::string()};
  LineHead head;
  // Has to come before the reads below: on PostgreSQL it locks the product's row, so that no other
  // commit can change what FindLaterChange compares before this one ends.
  const std::int64_t revision = NextRevision(transaction, key, &head);
  std::vector<RevertedChange> changes = ChangesOf(transaction, root, number);
  // Revision numbers are shared by all lines, so an existing number may belong to a branch this
  // head never took in. The Ok() test goes first because ChangesOf has then found the revision,
  // which keeps `number` inside the vector Reach returns.
  if (transaction.Ok() && !RevisionGraph::Read(transaction, root).Reach(head.head)[number])
    transaction.Fail("it is not in the history of " + DescribePoint(*point) + " (it is another branch's)");
  const std::string conflict = FindLaterChange(transaction, key, changes, head.publicationsVersion);
  // In a failed transaction the conflict may rest on reads that did not happen, so it is passed
  // over and Commit reports the real error.
  if (!conflict.empty() && transaction.Ok()) {
    outcome.result = CommitOutcome::Result::Refused;
    outcome.message = prefix + conflict + "; revert that revision first";
    return outcome;
  }
  // The parent is the line's head as NextRevision read it; a revert merges nothing and carries no
  // message beyond its command.
  WriteReverting(transaction, key, revision, changes,
                 RevisionRow{signature->author, signature->login, command, head.head, 0, {}});
  FinishRevision(transaction, key, revision);
  if (!transaction.Commit()) {
    outcome.result = CommitOutcome::Result::Failed;
    outcome.message = prefix + transaction.Error();
    return outcome;
  }
  outcome.result = CommitOutcome::Result::Committed;
  outcome.revision = revision;
  return outcome;
}

} // namespace qor
