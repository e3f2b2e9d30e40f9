// A line's rows read, and rewound through the change rows of the revisions after a revision.
#include "Repository/LineRows.h"

#include "Platform/ShownText.h"

#include <unordered_map>

namespace qor::repository {

// Two rows have to exist, the product's and the line's; a line without nodes or publications is no
// failure. A missing row fails the transaction rather than throwing, and the rows gathered so far
// are still returned, so a caller checks the transaction before it uses them.
LineRows ReadLineRows(Transaction& transaction, const LineKey& key) {
  LineRows rows;
  bool found = false;
  transaction.Run("SELECT settings FROM products WHERE root = $1", {key.root}, [&](const SqlRow& row) {
    found = true;
    rows.settings = row.Text(0);
  });
  if (transaction.Ok() && !found) transaction.Fail("no product " + EscapeControls(key.root) + " there");
  // Cleared for the second lookup: left true by the product's row, it would let a missing line
  // pass as found.
  found = false;
  transaction.Run("SELECT head, publications_version FROM lines WHERE root = $1 AND name = $2", {key.root, key.line},
                  [&](const SqlRow& row) {
                    found = true;
                    rows.head = {row.Integer(0), row.Integer(1)};
                  });
  if (transaction.Ok() && !found)
    transaction.Fail("the product " + EscapeControls(key.root) + " has no branch " + EscapeControls(key.line));
  transaction.Run("SELECT path, owner, kind, place, entry, version, order_version FROM nodes "
                  "WHERE root = $1 AND line = $2",
                  {key.root, key.line}, [&](const SqlRow& row) {
                    // Read without an order: each node carries its place as a value, and Apply
                    // finds nodes by path. A null owner becomes the empty string.
                    rows.nodes.push_back(
                        {NodeRow{std::string(row.Text(0)), row.IsNull(1) ? std::string() : std::string(row.Text(1)),
                                 std::string(row.Text(2)), row.Integer(3), std::string(row.Text(4))},
                         row.Integer(5), row.Integer(6)});
                  });
  // The place is not kept in the row, so the order of this vector is all that tells it.
  transaction.Run("SELECT name, target FROM publications WHERE root = $1 AND line = $2 ORDER BY place",
                  {key.root, key.line}, [&](const SqlRow& row) {
                    rows.publications.push_back({std::string(row.Text(0)), std::string(row.Text(1))});
                  });
  return rows;
}

// The join is there because the line is read from the revision's row, not the change's. The
// comparison is strict: rewinding to 5 undoes 6 and later and keeps what 5 itself changed.
// Rewind::Add relies on the order by revision, then seq.
Rewind ChangesSince(Transaction& transaction, const LineKey& key, std::int64_t revision) {
  Rewind rewind;
  std::unordered_map<std::string, std::size_t> seen;
  transaction.Run("SELECT c.kind, c.path, c.old_state, c.new_state FROM changes c "
                  "JOIN revisions r ON r.root = c.root AND r.revision = c.revision "
                  "WHERE c.root = $1 AND c.revision > $2 AND r.line = $3 ORDER BY c.revision, c.seq",
                  {key.root, revision, key.line},
                  [&](const SqlRow& row) { rewind.Add(seen, row.Text(0), row.Text(1), row.Text(2), row.Text(3)); });
  return rewind;
}

Rewind ChangesOf(Transaction& transaction, const std::string& root, std::int64_t revision,
                 const std::vector<bool>& revisions) {
  Rewind rewind;
  std::unordered_map<std::string, std::size_t> seen;
  transaction.Run("SELECT revision, kind, path, old_state, new_state FROM changes WHERE root = $1 AND revision > $2 "
                  "ORDER BY revision, seq",
                  {root, revision}, [&](const SqlRow& row) {
                    const std::int64_t number = row.Integer(0);
                    // Numbers past the end of the vector count as not chosen, and the size is
                    // compared first so that the index stays within it.
                    if (number >= static_cast<std::int64_t>(revisions.size()) || !revisions[number]) return;
                    rewind.Add(seen, row.Text(1), row.Text(2), row.Text(3), row.Text(4));
                  });
  return rewind;
}

// Changes the rows in place. Each part occurs once in a rewind, so the order of the parts does not
// matter. The settings, and the head's number read from the line, stay as they are.
void Apply(const Rewind& rewind, std::int64_t revision, LineRows& rows) {
  if (rewind.parts.empty()) return;
  // The keys are views into the nodes' own paths, so no node may be added, removed or given
  // another path while this map is in use.
  std::unordered_map<std::string_view, std::size_t> byPath;
  byPath.reserve(rows.nodes.size());
  for (std::size_t i = 0; i < rows.nodes.size(); ++i)
    byPath.emplace(rows.nodes[i].row.path, i);
  for (const Rewind::Part& part : rewind.parts) {
    if (part.kind == kPublicationsChange) {
      rows.publications.clear();
      // Parsing with exceptions off gives a discarded value for malformed text; that is no array,
      // so the publications end up empty.
      const json list = json::parse(part.before, nullptr, false);
      for (const json& publication : list.is_array() ? list : json::array())
        rows.publications.push_back(
            {publication.value("name", std::string()), publication.value("target", std::string())});
      rows.head.publicationsVersion = revision;
      continue;
    }
    auto found = byPath.find(part.path);
    if (found == byPath.end()) continue;
    StoredNode& node = rows.nodes[found->second];
    if (part.kind == kParameterChange) {
      node.row.entry = part.before;
      node.version = revision;
      continue;
    }
    // An order: the places of the owner's children that are no objects, as they were.
    const json ids = json::parse(part.before, nullptr, false);
    // Unlike the publications, an order that is no array is passed over, and the places and the
    // order's version stay as they were.
    if (!ids.is_array()) continue;
    std::int64_t place = 0;
    for (const json& id : ids) {
      if (!id.is_string()) continue;
      auto child = byPath.find(part.path + "/" + id.get<std::string>());
      // The place advances for children that are found, so no gap is left: for ["b","x","a"]
      // without a node x, b gets 0 and a gets 1. A child the list does not name keeps its place.
      if (child != byPath.end()) rows.nodes[child->second].row.place = place++;
    }
    node.orderVersion = revision;
  }
}

namespace {

/// The state with each part of `rewind` as it was before its changes, or after them.
ProductState Moved(const ProductState& state, const Rewind& rewind, bool back) {
  // The one difference between the two directions: for an entry that went from 1 to 2 to 3, back
  // gives 1 and forward gives 3. It returns a reference, so no text is copied.
  auto text = [back](const Rewind::Part& part) -> const std::string& { return back ? part.before : part.after; };
  std::unordered_map<std::string_view, const Rewind::Part*> entries;
  std::unordered_map<std::string_view, const Rewind::Part*> orders;
  ProductState moved;
  moved.settings = state.settings;
  moved.publications = state.publications;
  for (const Rewind::Part& part : rewind.parts) {
    // Entries and orders are indexed first and applied in the one pass over the nodes below; a
    // part whose path no node has is thus dropped. Both maps point into the rewind.
    if (part.kind == kParameterChange) entries.emplace(part.path, &part);
    if (part.kind == kOrderChange) orders.emplace(part.path, &part);
    if (part.kind != kPublicationsChange) continue;
    moved.publications.clear();
    const json list = json::parse(text(part), nullptr, false);
    for (const json& publication : list.is_array() ? list : json::array())
      moved.publications.push_back(
          {publication.value("name", std::string()), publication.value("target", std::string())});
  }
  for (const NodeState& node : state.Nodes()) {
    NodeState copy = node;
    if (auto entry = entries.find(node.path); entry != entries.end()) copy.entry = text(*entry->second);
    if (auto order = orders.find(node.path); order != orders.end()) {
      const json ids = json::parse(text(*order->second), nullptr, false);
      // Emptied before the parse result is looked at, so text that is no array leaves the node
      // without an order.
      copy.order.clear();
      for (const json& id : ids.is_array() ? ids : json::array())
        if (id.is_string()) copy.order.push_back(id.get<std::string>());
    }
    moved.Add(std::move(copy));
  }
  return moved;
}

} // namespace

// Folds the changes of a part into one: 1 to 2, then 2 to 5, becomes before 1, after 5. The map
// holds indexes into this rewind's parts, so it must start empty with the rewind and serve no
// other.
void Rewind::Add(std::unordered_map<std::string, std::size_t>& seen, std::string_view kind, std::string_view path,
                 std::string_view before, std::string_view after) {
  // The kind belongs to the key because a node's entry and its order can change under the same
  // path.
  std::string key(kind);
  key += '\n';
  key += path;
  // The first change of a part holds what it was before; the last what it is after.
  auto [found, added] = seen.emplace(std::move(key), parts.size());
  if (added) parts.push_back({std::string(kind), std::string(path), std::string(before), {}});
  parts[found->second].after = std::string(after);
}

ProductState Rewound(const ProductState& state, const Rewind& rewind) {
  return Moved(state, rewind, true);
}

ProductState Forwarded(const ProductState& state, const Rewind& rewind) {
  return Moved(state, rewind, false);
}

// Drops the head and the version numbers, which the state has no use for here, and moves the rest
// out of its own copy of the rows.
ProductState StateOfLine(LineRows rows, std::string& error) {
  std::vector<NodeRow> nodes;
  nodes.reserve(rows.nodes.size());
  for (StoredNode& node : rows.nodes)
    nodes.push_back(std::move(node.row));
  return StateOfRows(std::move(rows.settings), std::move(nodes), std::move(rows.publications), error);
}

} // namespace qor::repository
