// A product as plain data, in the form a repository keeps it: each node's model file entry, each
// owner's order and the root's publications. Comparing and merging read and make these states, so
// that two loaded products, two versions read from a store, or one of each meet in one form.
#pragma once

#include "Framework/QORTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class Product;

enum class NodeKind : std::uint8_t { Object, Parameter, Navigation };

/// "object", "parameter", "navigation": the words of the repository's rows and of reports.
QOR_PLATFORM_API std::string_view NodeKindName(NodeKind kind);

/// One object, parameter or navigation instance.
struct NodeState {
  /// The model path ("Bracket/Arm.1/Width"); the owner's path is what comes before the last '/'.
  std::string path;
  NodeKind kind = NodeKind::Parameter;
  /// The model file entry as compact JSON, without what the node holds (an object's or an
  /// aggregation's "parameters", an object's "children", the root's "publications"): for a loaded
  /// product the very text a repository row keeps.
  std::string entry;
  /// The ids of the parameters and navigation instances it holds, in order.
  std::vector<std::string> order;
  /// An object's sub-objects' ids, in order.
  std::vector<std::string> children;

  friend bool operator==(const NodeState&, const NodeState&) = default;
};

struct PublicationState {
  std::string name;
  /// The path of the parameter it publishes.
  std::string target;

  friend bool operator==(const PublicationState&, const PublicationState&) = default;
};

/// A whole product. Its nodes are in the model file's order (an object, what it holds depth first,
/// then its sub-objects), the root first.
class QOR_PLATFORM_API ProductState {
public:
  ProductState();
  ~ProductState();
  ProductState(const ProductState& other);
  ProductState& operator=(const ProductState& other);
  ProductState(ProductState&&) noexcept;
  ProductState& operator=(ProductState&&) noexcept;

  /// The model file's settings object, as compact JSON.
  std::string settings = "{}";
  std::vector<PublicationState> publications;

  const std::vector<NodeState>& Nodes() const { return _nodes; }
  /// Adds a node after the others (an owner before what it holds).
  void Add(NodeState node);
  /// The node at `path`, or null. The first call indexes the nodes; not for several threads at once.
  const NodeState* Find(std::string_view path) const;
  /// The root object, or null for an empty state.
  const NodeState* Root() const { return _nodes.empty() ? nullptr : &_nodes.front(); }

private:
  struct PathIndex;
  std::vector<NodeState> _nodes;
  mutable std::unique_ptr<PathIndex> _index;
};

/// The state of a loaded product.
QOR_PLATFORM_API ProductState StateOf(const Product& product);

/// One row of a repository's node table: an object, parameter or navigation instance with the
/// path of its owner ("" for the root), its place among its owner's children of its sort (objects
/// apart from the others) and its entry.
struct NodeRow {
  std::string path;
  std::string owner;
  /// "object", "parameter" or "navigation".
  std::string kind;
  std::int64_t place = 0;
  std::string entry;
};

/// The state that a repository's rows of one product describe, nodes in the model file's order.
/// Rows without one root, of an unknown kind or whose owner is missing give an empty state and
/// `error` naming the row.
QOR_PLATFORM_API ProductState StateOfRows(std::string settings, std::vector<NodeRow> rows,
                                          std::vector<PublicationState> publications, std::string& error);

/// The model file text of a state, for loading it as a product (which checks it as any model
/// file): the entries put back together with what each holds.
QOR_PLATFORM_API std::string ModelTextOf(const ProductState& state);

/// The path of what holds the node at `path` ("" for the root).
inline std::string_view OwnerOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

/// True when `path` is `prefix` or lies under it; every path is under the empty prefix.
inline bool IsAtOrUnder(std::string_view path, std::string_view prefix) {
  return prefix.empty() || (path.starts_with(prefix) && (path.size() == prefix.size() || path[prefix.size()] == '/'));
}

} // namespace qor
