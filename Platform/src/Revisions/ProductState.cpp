// Product states: made from a loaded product, indexed by path, and put back together as model text.
#include "Platform/ProductState.h"

#include "ModelFile/ModelAssembly.h"
#include "ModelFile/ModelFileWriter.h"
#include "Platform/ProductModel.h"
#include "Product/ModelObject.h"
#include "Product/NavigationInstance.h"
#include "Product/ProductData.h"

#include <algorithm>
#include <unordered_map>

namespace qor {

// Turns a product into a flat list of nodes, each with its path, kind, entry text and the ids it
// holds, and turns such a list back into model text. The list comes from walking a loaded product
// or from rows that name their owners; both ways add an owner before what it holds, and its
// parameters before its child objects. Nesting survives only in the paths and id lists, so
// ModelTextOf finds a held node by joining the owner's path, a slash and the id. That lookup uses
// an index built on demand.
struct ProductState::PathIndex {
  // Views of the nodes' own paths: the index is dropped whenever a node is added.
  std::unordered_map<std::string_view, std::size_t> byPath;
};

ProductState::ProductState() = default;
ProductState::~ProductState() = default;
// The index stays behind because its keys view the other state's strings; the copy builds its own
// at its first Find.
ProductState::ProductState(const ProductState& other)
    : settings(other.settings), publications(other.publications), _nodes(other._nodes) {}
ProductState& ProductState::operator=(const ProductState& other) {
  if (this == &other) return *this;
  settings = other.settings;
  publications = other.publications;
  _nodes = other._nodes;
  _index.reset();
  return *this;
}
// Moving hands over the storage of the nodes, so their path strings stay where they are and the
// index's views remain good.
ProductState::ProductState(ProductState&&) noexcept = default;
ProductState& ProductState::operator=(ProductState&&) noexcept = default;

std::string_view NodeKindName(NodeKind kind) {
  switch (kind) {
  case NodeKind::Object:
    return "object";
  case NodeKind::Navigation:
    return "navigation";
  case NodeKind::Parameter:
    break;
  }
  return "parameter";
}

// A growing list may relocate its path strings, so the index goes first. Pointers from an earlier
// Find must not be used after this either.
void ProductState::Add(NodeState node) {
  _index.reset();
  _nodes.push_back(std::move(node));
}

// Gives null for an unknown path. The first call after a change indexes all nodes, and later calls
// cost one hash lookup. If two nodes share a path, emplace keeps the first.
const NodeState* ProductState::Find(std::string_view path) const {
  if (!_index) {
    auto index = std::make_unique<PathIndex>();
    index->byPath.reserve(_nodes.size());
    for (std::size_t i = 0; i < _nodes.size(); ++i)
      index->byPath.emplace(_nodes[i].path, i);
    _index = std::move(index);
  }
  auto found = _index->byPath.find(path);
  return found == _index->byPath.end() ? nullptr : &_nodes[found->second];
}

namespace {

std::vector<std::string> IdsOf(const std::vector<ProductNode_var>& nodes) {
  std::vector<std::string> ids;
  ids.reserve(nodes.size());
  for (const ProductNode_var& node : nodes)
    ids.push_back(node->Id());
  return ids;
}

// Goes depth first, and asks a child for its parameters only if HoldsParameters says it has them
// to give.
void AddParameters(const ProductNode& owner, ProductState& state) {
  for (const ProductNode_var& child : owner.ChildParameters()) {
    const bool navigation = dynamic_cast<const NavigationInstance*>(child.get()) != nullptr;
    state.Add({child->Path(),
               navigation ? NodeKind::Navigation : NodeKind::Parameter,
               NodeText(*child, modelfile::JsonLayout::Compact, HeldNodes::Apart),
               child->HoldsParameters() ? IdsOf(child->ChildParameters()) : std::vector<std::string>(),
               {}});
    if (child->HoldsParameters()) AddParameters(*child, state);
  }
}

// Both loops apply the same ModelObject test, so an id listed in children has a node added for it
// further down.
void AddObject(const ModelObject& object, ProductState& state) {
  std::vector<std::string> children;
  for (const ProductNode_var& child : object.ChildObjects())
    if (dynamic_cast<const ModelObject*>(child.get())) children.push_back(child->Id());
  state.Add({object.Path(), NodeKind::Object, NodeText(object, modelfile::JsonLayout::Compact, HeldNodes::Apart),
             IdsOf(object.ChildParameters()), std::move(children)});
  AddParameters(object, state);
  for (const ProductNode_var& child : object.ChildObjects())
    if (const auto* sub = dynamic_cast<const ModelObject*>(child.get())) AddObject(*sub, state);
}

} // namespace

// Needs a root. A port without a target is kept, with an empty target path.
ProductState StateOf(const Product& product) {
  const ProductData& data = product.Data();
  ProductState state;
  state.settings = SettingsText(data.settings, modelfile::JsonLayout::Compact);
  AddObject(*data.root, state);
  for (const QORHandle<ParameterPort>& port : data.root->Ports())
    state.publications.push_back({port->Id(), port->Target() ? port->Target()->Path() : std::string()});
  return state;
}

namespace {

/// Puts rows in a state, each owner before what it holds, as the model file nests them.
class RowAssembly {
public:
  explicit RowAssembly(std::vector<NodeRow>& rows) : _rows(rows) {}

  // Checks and groups the rows by owner, sorts each group, then adds from the root down. The state
  // must start empty, since its node count is compared with the row count: with rows p, p/a and
  // p/x/b but no p/x, only two of three are reached and p/x/b is reported.
  bool Add(std::size_t root, ProductState& state, std::string& error) {
    _kinds.resize(_rows.size());
    _added.assign(_rows.size(), false);
    for (std::size_t i = 0; i < _rows.size(); ++i) {
      const NodeRow& row = _rows[i];
      if (row.kind == NodeKindName(NodeKind::Object)) {
        _kinds[i] = NodeKind::Object;
      } else if (row.kind == NodeKindName(NodeKind::Navigation)) {
        _kinds[i] = NodeKind::Navigation;
      } else if (row.kind == NodeKindName(NodeKind::Parameter)) {
        _kinds[i] = NodeKind::Parameter;
      } else {
        error = row.path + ": unknown kind of node '" + row.kind + "'";
        return false;
      }
      if (i == root) continue;
      if (OwnerOf(row.path) != row.owner) {
        error = row.path + ": not a path under its owner " + row.owner;
        return false;
      }
      _held[row.owner].push_back(i);
    }
    // Only the order of places counts, not their values: 0, 5, 9 serve as well as 0, 1, 2.
    for (auto& [owner, held] : _held)
      std::sort(held.begin(), held.end(),
                [&](std::size_t a, std::size_t b) { return _rows[a].place < _rows[b].place; });
    AddNode(root, state);
    if (state.Nodes().size() == _rows.size()) return true;
    for (std::size_t i = 0; i < _rows.size(); ++i) {
      // An added row's path has been moved out, so only rows left behind can still be named.
      if (_added[i]) continue;
      error = _rows[i].path + ": its owner " + _rows[i].owner + " is not there";
      break;
    }
    return false;
  }

private:
  void AddNode(std::size_t index, ProductState& state) {
    _added[index] = true;
    NodeState node;
    node.path = std::move(_rows[index].path);
    node.kind = _kinds[index];
    node.entry = std::move(_rows[index].entry);
    std::vector<std::size_t> parameters;
    std::vector<std::size_t> objects;
    // The id is what follows the owner's path and a slash: under "p/a", "p/a/c" gives substr(4),
    // "c". It is read before the recursion below moves the child's path away.
    if (auto found = _held.find(node.path); found != _held.end()) {
      for (std::size_t child : found->second) {
        const bool object = _kinds[child] == NodeKind::Object;
        (object ? objects : parameters).push_back(child);
        (object ? node.children : node.order).push_back(_rows[child].path.substr(node.path.size() + 1));
      }
    }
    state.Add(std::move(node));
    for (std::size_t child : parameters)
      AddNode(child, state);
    for (std::size_t child : objects)
      AddNode(child, state);
  }

  std::vector<NodeRow>& _rows;
  std::vector<NodeKind> _kinds;
  std::vector<bool> _added;
  std::unordered_map<std::string, std::vector<std::size_t>> _held;
};

} // namespace

// The root is the one row with an empty owner; until it is found, root equals rows.size(). On
// failure the error is set and an empty state returned.
ProductState StateOfRows(std::string settings, std::vector<NodeRow> rows, std::vector<PublicationState> publications,
                         std::string& error) {
  std::size_t root = rows.size();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].owner.empty()) continue;
    if (root != rows.size()) {
      error = rows[i].path + ": a second root beside " + rows[root].path;
      return {};
    }
    root = i;
  }
  if (root == rows.size()) {
    error = "no root among the rows";
    return {};
  }
  ProductState state;
  if (!RowAssembly(rows).Add(root, state, error)) return {};
  state.settings = std::move(settings);
  state.publications = std::move(publications);
  return state;
}

std::string ModelTextOf(const ProductState& state) {
  ModelAssembly assembly;
  if (const NodeState* root = state.Root()) assembly.Add(root->path, "", true, 0, root->entry);
  for (const NodeState& node : state.Nodes()) {
    for (const auto& [ids, object] : {std::pair{&node.order, false}, std::pair{&node.children, true}}) {
      // Parameters and objects are numbered separately from 0. An id without a node takes no
      // place: a, b, c with b absent gives a 0 and c 1.
      std::int64_t place = 0;
      for (const std::string& id : *ids) {
        if (const NodeState* child = state.Find(node.path + "/" + id))
          assembly.Add(child->path, node.path, object, place++, child->entry);
      }
    }
  }
  for (const PublicationState& publication : state.publications)
    assembly.AddPublication(publication.name, publication.target);
  return assembly.Text(state.settings);
}

} // namespace qor
