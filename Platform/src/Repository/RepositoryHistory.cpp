// The history of a parameter: the revisions that changed it, field by field.
#include "Platform/Repository.h"

#include "Repository/PointAddress.h"
#include "Repository/Points.h"
#include "Repository/RevisionGraph.h"
#include "Repository/Rows.h"

#include <algorithm>
#include <map>

namespace qor {

using namespace repository;

namespace {

/// The fields of two entries that differ, in the order of the model file's table.
std::vector<FieldChange> FieldChanges(const std::string& before, const std::string& after) {
  const json old = json::parse(before, nullptr, false);
  const json now = json::parse(after, nullptr, false);
  std::vector<std::string> keys;
  for (const json* entry : {&old, &now}) {
    if (!entry->is_object()) continue;
    for (const auto& item : entry->items())
      if (std::find(keys.begin(), keys.end(), item.key()) == keys.end()) keys.push_back(item.key());
  }
  std::vector<FieldChange> changes;
  for (const std::string& key : keys) {
    const bool had = old.is_object() && old.contains(key);
    const bool has = now.is_object() && now.contains(key);
    if (had && has && old[key] == now[key]) continue;
    changes.push_back({key, had ? Dump(old[key]) : "none", has ? Dump(now[key]) : "none"});
  }
  return changes;
}

/// "recomputed (from Length)": how a recompute's write names what it comes from (its second
/// argument, when it has one).
std::string RecomputeCause(std::string_view arguments) {
  const json parsed = json::parse(arguments, nullptr, false);
  if (parsed.is_array() && parsed.size() > 1 && parsed[1].is_string())
    return "recomputed (" + parsed[1].get<std::string>() + ")";
  return "recomputed";
}

} // namespace

std::vector<ParameterRevision> Repository::History(const std::string& root, const std::string& path,
                                                   std::string& error) {
  return History(ProductAddress{_address, root, "", 0}, path, error);
}

namespace {

/// A change of the parameter, with the revision that made it.
struct ChangeOfPath {
  RevisionInfo revision;
  std::string before;
  std::string after;
};

/// The revision of the newest change among `changes` (oldest first) that `from` reaches and
/// `before` does not: where a merge of `from` took it from.
const ChangeOfPath* SourceOf(const std::vector<ChangeOfPath>& changes, const RevisionGraph& graph, std::int64_t from,
                             std::int64_t before) {
  const std::vector<bool> source = graph.Reach(from);
  const std::vector<bool> target = graph.Reach(before);
  for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
    const std::int64_t number = change->revision.number;
    if (graph.Holds(number) && source[number] && !target[number]) return &*change;
  }
  return nullptr;
}

} // namespace

std::vector<ParameterRevision> Repository::History(const ProductAddress& address, const std::string& path,
                                                   std::string& error) {
  const ProductAddress here{_address, address.root, address.name, address.revision};
  const std::string& root = here.root;
  std::vector<ChangeOfPath> changes;
  std::vector<ParameterRevision> history;
  Transaction transaction(*_store);
  transaction.BeginRead();
  const std::optional<ProductPoint> point = ResolvePoint(transaction, here);
  bool found = false;
  transaction.Run("SELECT kind FROM nodes WHERE root = $1 AND line = $2 AND path = $3",
                  {root, point ? point->line : std::string(), path},
                  [&](const SqlRow& row) { found = row.Text(0) == kParameter; });
  if (transaction.Ok() && !found) transaction.Fail("no parameter at '" + path + "' in " + ShownAddress(here));
  transaction.Run("SELECT r.revision, r.author, r.committed_at, r.command, r.line, r.parent, r.merged, r.login, "
                  "c.old_state, c.new_state "
                  "FROM changes c JOIN revisions r ON r.root = c.root AND r.revision = c.revision "
                  "WHERE c.root = $1 AND c.path = $2 AND c.kind = $3 ORDER BY c.revision",
                  {root, path, std::string(kParameterChange)}, [&](const SqlRow& row) {
                    changes.push_back({RevisionInfo{row.Integer(0), std::string(row.Text(1)), std::string(row.Text(2)),
                                                    std::string(row.Text(3)), std::string(row.Text(4)),
                                                    row.IsNull(5) ? 0 : row.Integer(5),
                                                    row.IsNull(6) ? 0 : row.Integer(6), std::string(row.Text(7))},
                                       std::string(row.Text(8)), std::string(row.Text(9))});
                  });
  // A value that a formula's recompute wrote says so, and what the recompute came from.
  std::map<std::int64_t, std::string> causes;
  transaction.Run("SELECT revision, arguments FROM writes WHERE root = $1 AND path = $2 AND operation = $3 "
                  "ORDER BY revision, seq",
                  {root, path, std::string("Recompute")},
                  [&](const SqlRow& row) { causes[row.Integer(0)] = RecomputeCause(row.Text(1)); });
  const RevisionGraph graph = RevisionGraph::Read(transaction, root);
  if (!transaction.Commit()) {
    error = transaction.Error().starts_with("no parameter")
                ? transaction.Error()
                : "cannot read the history of " + path + " in " + ShownAddress(here) + ": " + transaction.Error();
    return {};
  }
  // The line's own revisions and those it starts from, back to the import: what a branch brought
  // in shows under the merge that brought it, naming where it came from.
  std::vector<bool> along(static_cast<std::size_t>(std::max<std::int64_t>(point->revision, 0)) + 1, false);
  for (std::int64_t number = point->revision; graph.Holds(number); number = graph.Parent(number))
    along[number] = true;
  for (const ChangeOfPath& change : changes) {
    const std::int64_t number = change.revision.number;
    if (number >= static_cast<std::int64_t>(along.size()) || !along[number]) continue;
    ParameterRevision entry;
    entry.revision = change.revision;
    entry.fields = FieldChanges(change.before, change.after);
    if (change.revision.merged > 0) {
      if (const ChangeOfPath* source = SourceOf(changes, graph, change.revision.merged, change.revision.parent))
        entry.from = source->revision;
    }
    if (auto cause = causes.find(number); cause != causes.end()) entry.cause = cause->second;
    history.push_back(std::move(entry));
  }
  return history;
}

} // namespace qor
