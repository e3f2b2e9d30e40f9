// Merges: what a branch (or a version, or a revision) changed since the newest revision it shares
// with the target line, merged field by field into the target as one revision with both parents,
// in one transaction that reads the three states and writes what differs from the target's head.
#include "Platform/Repository.h"

#include "Platform/ShownText.h"
#include "Repository/PointAddress.h"
#include "Repository/Points.h"
#include "Repository/RevisionGraph.h"
#include "Repository/Signatures.h"
#include "Revisions/MergeFormulas.h"

namespace qor {

using namespace repository;

namespace {

/// The revisions that changed a side since the ancestor: what it reaches that the ancestor does not.
struct Side {
  std::vector<bool> reached;
  std::vector<bool> before;

  bool Holds(std::int64_t number) const {
    return number > 0 && number < static_cast<std::int64_t>(reached.size()) && reached[number] && !before[number];
  }
};

/// The change rows of one part of the product, newest first.
struct PartChange {
  std::int64_t revision = 0;
  std::string before;
  std::string after;
  std::string author;
  std::string time;
};

/// Whether a change of an entry changed `field` ("" for any field).
bool Touches(const PartChange& change, const std::string& field) {
  if (field.empty()) return true;
  const json before = json::parse(change.before, nullptr, false);
  const json after = json::parse(change.after, nullptr, false);
  const json* old = before.is_object() && before.contains(field) ? &before[field] : nullptr;
  const json* now = after.is_object() && after.contains(field) ? &after[field] : nullptr;
  if (!old || !now) return old != now;
  return *old != *now;
}

/// The change rows that hold who changed a conflict's field: its kind of row and its path.
std::pair<std::string, std::string> RowsOfConflict(const MergeConflict& conflict, const std::string& root) {
  if (conflict.path.empty() || conflict.field == "children") return {};
  if (conflict.field == "order") return {kOrderChange, conflict.path};
  if (conflict.field == "publications") return {kPublicationsChange, root};
  return {kParameterChange, conflict.path};
}

/// Sets who changed each side of each conflict and when: the newest change of its field on that
/// side since the ancestor.
void FindWhoChanged(Transaction& transaction, const std::string& root, const Side& ours, const Side& theirs,
                    std::vector<MergeConflict>& conflicts) {
  for (MergeConflict& conflict : conflicts) {
    const auto [kind, path] = RowsOfConflict(conflict, root);
    if (kind.empty()) continue;
    std::vector<PartChange> changes;
    transaction.Run("SELECT c.revision, c.old_state, c.new_state, r.author, r.committed_at FROM changes c "
                    "JOIN revisions r ON r.root = c.root AND r.revision = c.revision "
                    "WHERE c.root = $1 AND c.path = $2 AND c.kind = $3 ORDER BY c.revision DESC",
                    {root, path, kind}, [&](const SqlRow& row) {
                      changes.push_back({row.Integer(0), std::string(row.Text(1)), std::string(row.Text(2)),
                                         std::string(row.Text(3)), std::string(row.Text(4))});
                    });
    const std::string field = kind == kParameterChange ? conflict.field : std::string();
    for (const PartChange& change : changes) {
      std::optional<MergeChangeBy>* by = ours.Holds(change.revision)     ? &conflict.oursBy
                                         : theirs.Holds(change.revision) ? &conflict.theirsBy
                                                                         : nullptr;
      if (by && !*by && Touches(change, field)) *by = MergeChangeBy{change.revision, change.author, change.time};
    }
  }
}

/// What a merged state writes over the target's head; `refusal` names what a merge cannot write
/// (a node added or removed, an object's own fields), which no command of a line makes either.
struct MergeWrites {
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> entries; // path, old, new
  std::vector<std::pair<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>>> orders;
  bool publications = false;
  std::string refusal;

  bool Empty() const { return entries.empty() && orders.empty() && !publications; }
};

MergeWrites WritesOf(const ProductState& ours, const ProductState& merged) {
  MergeWrites writes;
  for (const NodeState& node : merged.Nodes()) {
    const NodeState* now = ours.Find(node.path);
    if (!now || now->kind != node.kind) {
      writes.refusal = "the merged state adds " + node.path + ", which a merge does not write";
      return writes;
    }
    if (node.children != now->children) {
      writes.refusal = "the merged state orders the objects of " + node.path + " anew, which a merge does not write";
      return writes;
    }
    if (node.entry != now->entry) {
      if (node.kind == NodeKind::Object) {
        writes.refusal = "the merged state changes the object " + node.path + ", which a merge does not write";
        return writes;
      }
      writes.entries.push_back({node.path, {now->entry, node.entry}});
    }
    if (node.order != now->order) writes.orders.push_back({node.path, {now->order, node.order}});
  }
  if (merged.Nodes().size() != ours.Nodes().size()) {
    for (const NodeState& node : ours.Nodes())
      if (!merged.Find(node.path))
        writes.refusal = "the merged state removes " + node.path + ", which a merge does not write";
    return writes;
  }
  writes.publications = merged.publications != ours.publications;
  return writes;
}

json PublicationsJson(const std::vector<PublicationState>& publications) {
  json list = json::array();
  for (const PublicationState& publication : publications)
    list.push_back({{"name", publication.name}, {"target", publication.target}});
  return list;
}

void WriteMerge(Transaction& transaction, const LineKey& key, std::int64_t revision, const MergeWrites& writes,
                const ProductState& ours, const ProductState& merged, const RevisionRow& row) {
  InsertRevision(transaction, key, revision, row);
  ChangeRows changes(transaction, key.root, revision);
  for (const auto& [path, entry] : writes.entries) {
    WriteEntry(transaction, key, path, entry.second, revision);
    changes.Add(kParameterChange, path, entry.first, entry.second);
  }
  for (const auto& [owner, order] : writes.orders) {
    WriteOrder(transaction, key, owner, order.second, revision);
    changes.Add(kOrderChange, owner, IdsText(order.first), IdsText(order.second));
  }
  if (writes.publications) {
    const json list = PublicationsJson(merged.publications);
    WritePublications(transaction, key, list, revision);
    changes.Add(kPublicationsChange, key.root, Dump(PublicationsJson(ours.publications)), Dump(list));
  }
}

/// "merge trial", "merge v1", "merge revision 7", "merge the main line": the merge revision's command.
std::string MergeCommand(const ProductPoint& source) {
  if (source.kind == PointKind::Revision) return "merge revision " + std::to_string(source.revision);
  return source.kind == PointKind::MainLine ? std::string("merge the main line") : "merge " + source.name;
}

std::string TargetName(const std::string& into) {
  return into.empty() ? std::string("the main line") : "branch " + EscapeControls(into);
}

} // namespace

LineMergeOutcome Repository::Merge(const ProductAddress& source, const std::string& into,
                                   const std::vector<MergeResolution>& resolutions, const std::string& author) {
  const ProductAddress from{_address, source.root, source.name, source.revision};
  const std::string& root = from.root;
  const LineKey target{root, into};
  LineMergeOutcome outcome;
  auto finish = [&](CommitOutcome::Result result, const std::string& why) {
    outcome.commit.result = result;
    outcome.commit.message =
        "cannot merge " + EscapeControls(ShownAddress(from)) + " into " + TargetName(into) + ": " + why;
    return outcome;
  };
  std::string why;
  const std::optional<Signature> signature = SignatureFor(*_store, author, why);
  if (signature) _store->PrepareWrites(why);
  if (!why.empty()) return finish(CommitOutcome::Result::Failed, why);

  Transaction transaction(*_store);
  transaction.BeginWrite();
  const std::optional<ProductPoint> targetPoint = ResolvePoint(transaction, {_address, root, into, 0});
  if (targetPoint && targetPoint->ReadOnly())
    return finish(CommitOutcome::Result::ReadOnly, TargetName(into) + " is " + DescribePoint(*targetPoint) +
                                                       ", which never changes: a merge goes into a line");
  LineHead head;
  const std::int64_t revision = NextRevision(transaction, target, &head);
  const std::optional<ProductPoint> point = ResolvePoint(transaction, from);
  if (!transaction.Ok()) return finish(CommitOutcome::Result::Failed, transaction.Error());
  if (!point->ReadOnly() && point->line == into)
    return finish(CommitOutcome::Result::Failed, "a line is not merged into itself");

  const RevisionGraph graph = RevisionGraph::Read(transaction, root);
  outcome.source = point->revision;
  outcome.ancestor = graph.NewestCommon(head.head, outcome.source);
  if (outcome.ancestor == outcome.source) {
    // The target has every change of the source already.
    outcome.commit.result = CommitOutcome::Result::Committed;
    return outcome;
  }

  // Most often both sides come from the ancestor along their first parents (a branch started from
  // the target, merged back): the ancestor is the target's state put back along its path, and the
  // source's is the ancestor's with the source's path made again, so that one line is read whole.
  std::string unreadable;
  const ProductState ourState = StateOfLine(ReadLineRows(transaction, target), unreadable);
  ProductState ancestorState;
  if (const std::vector<bool> path = graph.FirstParentsAfter(head.head, outcome.ancestor); !path.empty()) {
    ancestorState = Rewound(ourState, ChangesOf(transaction, root, outcome.ancestor, path));
  } else if (unreadable.empty()) {
    ProductPoint ancestorPoint{PointKind::Revision, "", outcome.ancestor, ""};
    transaction.Run("SELECT line FROM revisions WHERE root = $1 AND revision = $2", {root, outcome.ancestor},
                    [&](const SqlRow& row) { ancestorPoint.line = row.Text(0); });
    ancestorState = StateOfLine(ReadPointRows(transaction, root, ancestorPoint), unreadable);
  }
  ProductState theirState;
  if (const std::vector<bool> path = graph.FirstParentsAfter(outcome.source, outcome.ancestor); !path.empty())
    theirState = Forwarded(ancestorState, ChangesOf(transaction, root, outcome.ancestor, path));
  else if (unreadable.empty())
    theirState = StateOfLine(ReadPointRows(transaction, root, *point), unreadable);
  if (!transaction.Ok()) return finish(CommitOutcome::Result::Failed, transaction.Error());
  if (!unreadable.empty()) return finish(CommitOutcome::Result::Failed, unreadable);
  outcome.merge = MergeStates(ancestorState, ourState, theirState, resolutions);
  if (!outcome.merge.error.empty()) return finish(CommitOutcome::Result::Failed, outcome.merge.error);
  DropComputedConflicts(outcome.merge, ourState, theirState);
  const Side ourSide{graph.Reach(head.head), graph.Reach(outcome.ancestor)};
  const Side theirSide{graph.Reach(outcome.source), ourSide.before};
  FindWhoChanged(transaction, root, ourSide, theirSide, outcome.merge.conflicts);
  FindWhoChanged(transaction, root, ourSide, theirSide, outcome.merge.resolved);
  if (!outcome.merge.conflicts.empty()) {
    const std::size_t count = outcome.merge.conflicts.size();
    return finish(CommitOutcome::Result::Refused, std::to_string(count) + (count == 1 ? " conflict" : " conflicts") +
                                                      " that no resolution decides; nothing was written");
  }
  if (!RecomputeMergedFormulas(outcome.merge.merged, why)) return finish(CommitOutcome::Result::Failed, why);
  const MergeWrites writes = WritesOf(ourState, outcome.merge.merged);
  if (!writes.refusal.empty()) return finish(CommitOutcome::Result::Failed, writes.refusal);
  // Even when the target holds every change already, the merge is recorded: a later merge of the
  // same source starts from it.
  WriteMerge(transaction, target, revision, writes, ourState, outcome.merge.merged,
             RevisionRow{signature->author, signature->login, MergeCommand(*point), head.head, outcome.source, {}});
  FinishRevision(transaction, target, revision);
  if (!transaction.Commit()) return finish(CommitOutcome::Result::Failed, transaction.Error());
  outcome.commit.result = CommitOutcome::Result::Committed;
  outcome.commit.revision = revision;
  return outcome;
}

} // namespace qor
