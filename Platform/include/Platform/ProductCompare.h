// Comparing two states of a product field by field: the nodes added and removed, each field that
// changed (as JSON and as people read it, in display units), the orders and the publications that
// changed. Reported as text for people and as JSON for tools.
#pragma once

#include "Platform/ProductState.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

/// The names of the fields that are not an entry's: an owner's order of parameters, an object's
/// order of sub-objects, and the root's publications. Each is one field for comparing and merging.
inline constexpr std::string_view kOrderField = "order";
inline constexpr std::string_view kChildrenField = "children";
inline constexpr std::string_view kPublicationsField = "publications";

/// One field whose value differs.
struct FieldDifference {
  std::string field;
  /// Compact JSON; none where the field is absent.
  std::optional<std::string> before;
  std::optional<std::string> after;
  /// As people read them: numbers of magnitudes in the display unit ("120 mm"), limits as bounds
  /// ("≥ 10 mm"), texts quoted, "none" where absent. Never equal when the values differ.
  std::string shownBefore;
  std::string shownAfter;
};

struct NodeDifference {
  std::string path;
  NodeKind kind = NodeKind::Parameter;
  std::vector<FieldDifference> fields;
};

struct NodePresence {
  std::string path;
  NodeKind kind = NodeKind::Parameter;
};

/// An owner whose children, those both states hold, come in another order. The lists are whole.
struct OrderDifference {
  std::string owner;
  /// kOrderField (parameters and navigation instances) or kChildrenField (sub-objects).
  std::string field;
  std::vector<std::string> before;
  std::vector<std::string> after;
};

struct PublicationsDifference {
  std::vector<PublicationState> before;
  std::vector<PublicationState> after;
};

/// What differs from one state to the other, each list in the model file's order.
struct ProductDifference {
  /// Fields of the settings object.
  std::vector<FieldDifference> settings;
  std::vector<NodePresence> added;
  std::vector<NodePresence> removed;
  std::vector<NodeDifference> changed;
  std::vector<OrderDifference> orders;
  std::optional<PublicationsDifference> publications;

  bool Empty() const {
    return settings.empty() && added.empty() && removed.empty() && changed.empty() && orders.empty() && !publications;
  }
};

/// What changed from `before` to `after`. With a `prefix`, only the nodes at or under that path,
/// the orders of owners there and the publications of parameters there (the settings not at all).
QOR_PLATFORM_API ProductDifference CompareStates(const ProductState& before, const ProductState& after,
                                                 std::string_view prefix = {});

/// The fields that differ between two entries of the same kind (compact JSON, as NodeState::entry
/// holds them), in the order of the model file's table; each side shown in its own display unit.
QOR_PLATFORM_API std::vector<FieldDifference> CompareEntries(NodeKind kind, const std::string& before,
                                                             const std::string& after);

/// The difference for people: one line per node added or removed, a line per changed node with one
/// indented line per field ("  value: 120 mm → 125 mm"), the orders and the publications; "" when
/// there is none.
QOR_PLATFORM_API std::string DifferenceText(const ProductDifference& difference);

/// The difference for tools, a JSON document: `from` and `to` (the two sides named), `equal`, `added`,
/// `removed`, `changed` (each field with `old`, `new` as JSON, null where absent, and `oldShown`,
/// `newShown`), `orders`, `publications` (null when unchanged) and `settings`.
QOR_PLATFORM_API std::string DifferenceJson(const ProductDifference& difference, std::string_view before,
                                            std::string_view after);

} // namespace qor
