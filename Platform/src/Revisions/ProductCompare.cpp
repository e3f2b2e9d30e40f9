// Comparing two product states. Entries are compared as texts first: only those that differ are
// read field by field, so that two states of a million parameters that differ in a few compare in
// about the time of looking each path up.
#include "Platform/ProductCompare.h"

#include "Revisions/FieldTexts.h"
#include "Revisions/OrderLists.h"

namespace qor {

namespace {

// Text that does not parse to an object counts as an empty one, so the comparison goes on and
// shows its fields as absent.
EntryJson ReadEntry(const std::string& text) {
  EntryJson entry = EntryJson::parse(text, nullptr, false);
  return entry.is_object() ? entry : EntryJson::object();
}

// The pointer leads into `entry` and lives no longer than it. Null means the field is absent,
// which keeps it apart from a field that holds JSON null.
const EntryJson* FieldIn(const EntryJson& entry, const std::string& field) {
  const auto found = entry.find(field);
  return found == entry.end() ? nullptr : &*found;
}

FieldDifference Differing(const std::string& field, const EntryJson& before, const EntryJson& after) {
  const EntryJson* old = FieldIn(before, field);
  const EntryJson* now = FieldIn(after, field);
  FieldDifference difference;
  difference.field = field;
  if (old) difference.before = JsonText(*old);
  if (now) difference.after = JsonText(*now);
  // Each value is shown with its own side's entry, since the display unit may itself have changed
  // between the two.
  difference.shownBefore = ShownField(field, old, before);
  difference.shownAfter = ShownField(field, now, after);
  // ShowApart may rewrite the shown texts through these pointers, so it has to run after both are
  // set.
  ShowApart({{&difference.shownBefore, difference.before.value_or("")},
             {&difference.shownAfter, difference.after.value_or("")}});
  return difference;
}

std::vector<FieldDifference> CompareObjects(const std::vector<std::string>& fields, const EntryJson& before,
                                            const EntryJson& after) {
  std::vector<FieldDifference> differences;
  for (const std::string& field : fields) {
    const EntryJson* old = FieldIn(before, field);
    const EntryJson* now = FieldIn(after, field);
    // Values are compared as JSON, so other spacing, or 1 against 1.0, is no difference. A field
    // absent on both sides would be reported, so `fields` must hold only names that at least one
    // side has.
    if (old && now && *old == *now) continue;
    differences.push_back(Differing(field, before, after));
  }
  return differences;
}

std::vector<PublicationState> PublicationsUnder(const std::vector<PublicationState>& publications,
                                                std::string_view prefix) {
  std::vector<PublicationState> kept;
  for (const PublicationState& publication : publications)
    if (IsAtOrUnder(publication.target, prefix)) kept.push_back(publication);
  return kept;
}

void CompareOrders(const NodeState& before, const NodeState& after, ProductDifference& difference) {
  // A child that only joined or left reports nothing here, but once there is a reordering the full
  // lists are given, joined and left children included.
  if (Reordered(before.order, after.order))
    difference.orders.push_back({before.path, std::string(kOrderField), before.order, after.order});
  if (Reordered(before.children, after.children))
    difference.orders.push_back({before.path, std::string(kChildrenField), before.children, after.children});
}

} // namespace

std::vector<FieldDifference> CompareEntries(NodeKind kind, const std::string& before, const std::string& after) {
  if (before == after) return {};
  const EntryJson old = ReadEntry(before);
  const EntryJson now = ReadEntry(after);
  // Both entries go into the field list, so that a field only one of them holds is compared too.
  return CompareObjects(EntryFieldsOf(kind, {&old, &now}), old, now);
}

// Two passes find the nodes: the one over `before` gives those removed, changed or reordered, the
// one over `after` only those added. The results therefore follow the order of the state each pass
// walks.
ProductDifference CompareStates(const ProductState& before, const ProductState& after, std::string_view prefix) {
  ProductDifference difference;
  // Settings belong to no node, so they are compared only when no prefix narrows the comparison.
  if (prefix.empty() && before.settings != after.settings) {
    const EntryJson old = ReadEntry(before.settings);
    const EntryJson now = ReadEntry(after.settings);
    difference.settings = CompareObjects(SettingsFieldsOf({&old, &now}), old, now);
  }
  for (const NodeState& old : before.Nodes()) {
    if (!IsAtOrUnder(old.path, prefix)) continue;
    const NodeState* now = after.Find(old.path);
    // A node that changed its kind counts as removed here and as added in the second pass, under
    // the same path. Both tests must stay alike, or such a node would be reported by half.
    if (!now || now->kind != old.kind) {
      difference.removed.push_back({old.path, old.kind});
      continue;
    }
    if (old.entry != now->entry) {
      std::vector<FieldDifference> fields = CompareEntries(old.kind, old.entry, now->entry);
      // Entries can differ as text and still hold equal values; such a node is not listed as
      // changed.
      if (!fields.empty()) difference.changed.push_back({old.path, old.kind, std::move(fields)});
    }
    CompareOrders(old, *now, difference);
  }
  for (const NodeState& now : after.Nodes()) {
    if (!IsAtOrUnder(now.path, prefix)) continue;
    const NodeState* old = before.Find(now.path);
    if (!old || old->kind != now.kind) difference.added.push_back({now.path, now.kind});
  }
  std::vector<PublicationState> old = PublicationsUnder(before.publications, prefix);
  std::vector<PublicationState> now = PublicationsUnder(after.publications, prefix);
  // The lists are compared in order, so publications that only changed places count as a
  // difference. Both are moved from here, after the comparison has read them.
  if (old != now) difference.publications = PublicationsDifference{std::move(old), std::move(now)};
  return difference;
}

} // namespace qor
