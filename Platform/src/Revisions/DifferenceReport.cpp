// The difference of two states written for people and for tools.
#include "Platform/ProductCompare.h"

#include "Revisions/EntryJson.h"
#include "Revisions/FieldTexts.h"

namespace qor {

namespace {

// Writes one ProductDifference in two forms: lines of text for people and an indented JSON
// document for tools. The text leaves out each part that has no changes, so a difference without
// any gives an empty string, while the JSON has the same top-level keys whatever changed. The text
// carries just the shown values of a field; the JSON carries the stored values beside them.
constexpr const char* kArrow = " \u2192 ";

void WriteFields(const std::vector<FieldDifference>& fields, std::string& out) {
  for (const FieldDifference& field : fields)
    out += "  " + field.field + ": " + field.shownBefore + kArrow + field.shownAfter + "\n";
}

// Puts a stored JSON text into the document as a value, not as a quoted string: the text 12
// becomes the number 12. A text that does not parse is kept as a string, since parse is told not
// to throw and returns a discarded value instead. A missing text and a stored null both come out
// as null.
EntryJson JsonOrNull(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  EntryJson value = EntryJson::parse(*text, nullptr, false);
  return value.is_discarded() ? EntryJson(*text) : value;
}

EntryJson FieldsJson(const std::vector<FieldDifference>& fields) {
  EntryJson list = EntryJson::array();
  // Each inner pair starts with a string, so nlohmann's JSON takes the outer braces for one
  // object, not for an array of arrays. The lists below rely on the same rule.
  for (const FieldDifference& field : fields)
    list.push_back({{"field", field.field},
                    {"old", JsonOrNull(field.before)},
                    {"new", JsonOrNull(field.after)},
                    {"oldShown", field.shownBefore},
                    {"newShown", field.shownAfter}});
  return list;
}

EntryJson PresenceJson(const std::vector<NodePresence>& nodes) {
  EntryJson list = EntryJson::array();
  for (const NodePresence& node : nodes)
    list.push_back({{"path", node.path}, {"kind", std::string(NodeKindName(node.kind))}});
  return list;
}

EntryJson PublicationsJson(const std::vector<PublicationState>& publications) {
  EntryJson list = EntryJson::array();
  for (const PublicationState& publication : publications)
    list.push_back({{"name", publication.name}, {"target", publication.target}});
  return list;
}

} // namespace

std::string DifferenceText(const ProductDifference& difference) {
  std::string out;
  if (!difference.settings.empty()) {
    out += "changed settings\n";
    WriteFields(difference.settings, out);
  }
  for (const NodePresence& node : difference.added)
    out += "added " + std::string(NodeKindName(node.kind)) + " " + node.path + "\n";
  for (const NodePresence& node : difference.removed)
    out += "removed " + std::string(NodeKindName(node.kind)) + " " + node.path + "\n";
  for (const NodeDifference& node : difference.changed) {
    out += "changed " + std::string(NodeKindName(node.kind)) + " " + node.path + "\n";
    WriteFields(node.fields, out);
  }
  // The order of sub-objects is worded apart from other orders: "reordered sub-objects of X: a, b
  // → b, a" against "reordered X: a, b → b, a".
  for (const OrderDifference& order : difference.orders) {
    out += std::string(order.field == kChildrenField ? "reordered sub-objects of " : "reordered ") + order.owner +
           ": " + ShownIds(order.before) + kArrow + ShownIds(order.after) + "\n";
  }
  // Set only when the publications differ; both lists are then written whole, and an empty one
  // reads "none".
  if (difference.publications) {
    out += "changed publications: " + ShownPublications(difference.publications->before) + kArrow +
           ShownPublications(difference.publications->after) + "\n";
  }
  return out;
}

std::string DifferenceJson(const ProductDifference& difference, std::string_view before, std::string_view after) {
  // EntryJson keeps keys in the order they are inserted, so the order of these assignments is the
  // order of the keys in the output.
  EntryJson document = EntryJson::object();
  document["from"] = std::string(before);
  document["to"] = std::string(after);
  document["equal"] = difference.Empty();
  document["added"] = PresenceJson(difference.added);
  document["removed"] = PresenceJson(difference.removed);
  EntryJson changed = EntryJson::array();
  for (const NodeDifference& node : difference.changed)
    changed.push_back(
        {{"path", node.path}, {"kind", std::string(NodeKindName(node.kind))}, {"fields", FieldsJson(node.fields)}});
  document["changed"] = std::move(changed);
  EntryJson orders = EntryJson::array();
  for (const OrderDifference& order : difference.orders)
    orders.push_back({{"owner", order.owner}, {"field", order.field}, {"old", order.before}, {"new", order.after}});
  document["orders"] = std::move(orders);
  // Null stands for unchanged publications, which a tool can tell from a list that became empty:
  // that one is an object whose "new" is [].
  document["publications"] = difference.publications
                                 ? EntryJson{{"old", PublicationsJson(difference.publications->before)},
                                             {"new", PublicationsJson(difference.publications->after)}}
                                 : EntryJson(nullptr);
  document["settings"] = FieldsJson(difference.settings);
  // Indents by two spaces and leaves non-ASCII characters as UTF-8. Bytes that are not valid UTF-8
  // are replaced; with the default handler dump would throw on them.
  return document.dump(2, ' ', false, EntryJson::error_handler_t::replace) + "\n";
}

} // namespace qor
