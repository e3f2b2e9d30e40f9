// The history of a parameter: the revisions that changed it, field by field.
#include "Platform/Repository.h"

#include "Repository/Rows.h"

#include <algorithm>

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

} // namespace

std::vector<ParameterRevision> Repository::History(const std::string& root, const std::string& path,
                                                   std::string& error) {
  std::vector<ParameterRevision> history;
  Transaction transaction(*_store);
  transaction.BeginRead();
  bool found = false;
  transaction.Run("SELECT kind FROM nodes WHERE root = $1 AND path = $2", {root, path},
                  [&](const SqlRow& row) { found = row.Text(0) == kParameter; });
  if (transaction.Ok() && !found) transaction.Fail("no parameter at '" + path + "' in " + Shown() + "#" + root);
  transaction.Run("SELECT r.revision, r.author, r.committed_at, r.command, c.old_state, c.new_state "
                  "FROM changes c JOIN revisions r ON r.root = c.root AND r.revision = c.revision "
                  "WHERE c.root = $1 AND c.path = $2 AND c.kind = $3 ORDER BY c.revision",
                  {root, path, std::string(kParameterChange)}, [&](const SqlRow& row) {
                    ParameterRevision entry;
                    entry.revision = RevisionInfo{row.Integer(0), std::string(row.Text(1)), std::string(row.Text(2)),
                                                  std::string(row.Text(3))};
                    entry.fields = FieldChanges(std::string(row.Text(4)), std::string(row.Text(5)));
                    history.push_back(std::move(entry));
                  });
  if (!transaction.Commit()) {
    error = transaction.Error().starts_with("no parameter")
                ? transaction.Error()
                : "cannot read the history of " + path + " in " + Shown() + "#" + root + ": " + transaction.Error();
    return {};
  }
  return history;
}

} // namespace qor
