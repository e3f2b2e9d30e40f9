// What a stretch of work changed in a product: states noted before the first change of each
// part, compared with the states at the end.
#include "Platform/ProductChanges.h"

#include "Platform/ProductModel.h"
#include "Product/ChangeNotes.h"
#include "Product/ModelParameter.h"
#include "Product/ProductData.h"
#include "Product/ProductFormulas.h"
#include "Product/ProductRoot.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

namespace qor {

namespace {

ProductRoot* RootOf(ProductNode& node) {
  // The cast gives null when the topmost node is not a ProductRoot, and the notes below then do
  // nothing.
  return dynamic_cast<ProductRoot*>(node.Top());
}

ChangeListener* ListenerOf(ProductNode& node) {
  ProductRoot* root = RootOf(node);
  return root ? root->GetChangeListener() : nullptr;
}

using Publications = std::vector<std::pair<std::string, QORHandle<ModelParameter>>>;

// Copies the ports in their order as pairs of name and shared target, so that two snapshots
// compare equal only when names, targets and order all agree. The handles keep a target alive even
// after its port is gone.
Publications PublicationsOf(const ProductRoot& root) {
  Publications publications;
  publications.reserve(root.Ports().size());
  for (const QORHandle<ParameterPort>& port : root.Ports()) {
    publications.emplace_back(port->Id(), QORHandle<ModelParameter>::Share(port->Target()));
  }
  return publications;
}

// The raw pointers are good only while the given list keeps its handles; Apply passes lists that
// the change itself holds.
std::vector<std::pair<std::string, ModelParameter*>> Borrowed(const Publications& publications) {
  std::vector<std::pair<std::string, ModelParameter*>> borrowed;
  borrowed.reserve(publications.size());
  for (const auto& [name, target] : publications)
    borrowed.emplace_back(name, target.get());
  return borrowed;
}

std::vector<ProductNode*> Borrowed(const std::vector<ProductNode_var>& nodes) {
  std::vector<ProductNode*> borrowed;
  borrowed.reserve(nodes.size());
  for (const ProductNode_var& node : nodes)
    borrowed.push_back(node.get());
  return borrowed;
}

} // namespace

// Call it before the parameter is altered: a recording copies the state it finds at this moment as
// the state to go back to. A parameter outside a product root is not noted.
void NoteParameterChange(ModelParameter& parameter) {
  ProductRoot* root = RootOf(parameter);
  if (!root) return;
  if (ChangeListener* listener = root->GetChangeListener()) listener->BeforeParameterChange(parameter);
  if (ProductFormulas* formulas = root->GetFormulas()) formulas->Commands().BeforeChange(parameter);
}

// Expects the parameter to hold its old state still, because FollowRestore compares that state's
// formula with the one in `next`. Only the formulas hear of it here, not the root's listener.
void NoteRestore(ModelParameter& parameter, const ParameterState& next) {
  ProductRoot* root = RootOf(parameter);
  ProductFormulas* formulas = root ? root->GetFormulas() : nullptr;
  if (!formulas) return;
  // Noted before and after the formulas follow the new text: a parameter may matter to formulas
  // only before the change (its formula taken away) or only after it (one put back).
  formulas->Commands().BeforeChange(parameter);
  formulas->FollowRestore(parameter, next);
  formulas->Commands().BeforeChange(parameter);
}

// Must come before the children are moved, since the listener reads the present order as the old
// one.
void NoteOrderChange(ProductNode& owner) {
  if (ChangeListener* listener = ListenerOf(owner)) listener->BeforeOrderChange(owner);
}

void NotePublicationChange(ProductRoot& root) {
  if (ChangeListener* listener = root.GetChangeListener()) listener->BeforePublicationChange(root);
}

// ---- What changed ----

struct ProductChange::Data {
  // One parameter with its two whole states. `after` stays at its defaults while recording and
  // gets its real value in Collector::Finish.
  struct ParameterStates {
    QORHandle<ModelParameter> parameter;
    ParameterState before;
    ParameterState after;
  };
  struct Orders {
    ProductNode_var owner;
    std::vector<ProductNode_var> before;
    std::vector<ProductNode_var> after;
    // Positions of the first and last child that differ between the two orders, both inclusive and
    // counted from 0.
    int first = 0;
    int last = 0;
  };
  struct PublicationLists {
    QORHandle<ProductRoot> root;
    Publications before;
    Publications after;
  };

  std::vector<ParameterStates> parameters;
  std::vector<Orders> orders;
  // Empty when the publications did not change, so its presence alone answers PublicationsChanged.
  std::optional<PublicationLists> publications;

  // Puts back whole stored states, not differences, so one set of data serves both directions:
  // true for redo, false for undo.
  void Apply(bool after) const {
    for (const ParameterStates& states : parameters)
      states.parameter->RestoreState(after ? states.after : states.before);
    for (const Orders& orders : this->orders)
      orders.owner->ReorderChildParameters(Borrowed(after ? orders.after : orders.before));
    if (publications)
      publications->root->RestorePublications(Borrowed(after ? publications->after : publications->before));
  }
};

// The special members are defaulted here, where Data is a complete type, because destroying what
// _data owns needs its definition.
ProductChange::ProductChange() = default;
ProductChange::~ProductChange() = default;
ProductChange::ProductChange(ProductChange&&) noexcept = default;
ProductChange& ProductChange::operator=(ProductChange&&) noexcept = default;

// A change is empty both when it was default constructed and when a recording found no difference,
// in which case _data exists but holds nothing.
bool ProductChange::IsEmpty() const {
  return !_data || (_data->parameters.empty() && _data->orders.empty() && !_data->publications);
}

void ProductChange::Undo() const {
  if (_data) _data->Apply(false);
}

void ProductChange::Redo() const {
  if (_data) _data->Apply(true);
}

// The pointers are borrowed from the handles in this change, so they must not be used after it is
// destroyed or assigned over.
std::vector<QORBaseUnknown*> ProductChange::ChangedParameters() const {
  std::vector<QORBaseUnknown*> changed;
  if (!_data) return changed;
  for (const Data::ParameterStates& states : _data->parameters)
    changed.push_back(states.parameter.get());
  return changed;
}

std::vector<ProductChange::Reorder> ProductChange::Reorders() const {
  std::vector<Reorder> reorders;
  if (!_data) return reorders;
  for (const Data::Orders& orders : _data->orders)
    reorders.push_back(Reorder{orders.owner.get(), orders.first, orders.last});
  return reorders;
}

// Finds the recorded order by the owner's identity and takes the positions from that record, not
// from `reorder`. An owner this change does not know gives an empty list.
std::vector<QORBaseUnknown*> ProductChange::ReorderedChildren(const Reorder& reorder, Side side) const {
  std::vector<QORBaseUnknown*> children;
  if (!_data) return children;
  for (const Data::Orders& orders : _data->orders) {
    if (orders.owner.get() != reorder.owner) continue;
    const std::vector<ProductNode_var>& order = side == Side::Before ? orders.before : orders.after;
    // Turns the inclusive last position into an exclusive end and clips it to the list: first 1
    // and last 2 in a list of four give end 3, so positions 1 and 2 are returned.
    const std::size_t end = std::min(order.size(), static_cast<std::size_t>(orders.last) + 1);
    for (std::size_t position = static_cast<std::size_t>(orders.first); position < end; ++position)
      children.push_back(order[position].get());
    break;
  }
  return children;
}

// A part has drifted only when it matches neither stored side. `side` merely chooses which one is
// compared first, so that a part standing where the caller expects it needs one comparison.
ProductChange::Drift ProductChange::DriftFrom(Side side) const {
  Drift drift;
  if (!_data) return drift;
  const bool fromAfter = side == Side::After;
  for (const Data::ParameterStates& states : _data->parameters) {
    const ParameterState now = states.parameter->State();
    if (now != (fromAfter ? states.after : states.before) && now != (fromAfter ? states.before : states.after))
      drift.parameters.push_back(states.parameter.get());
  }
  for (const Data::Orders& orders : _data->orders) {
    const std::vector<ProductNode_var> now = orders.owner->ChildParameters();
    if (now != orders.after && now != orders.before) drift.owners.push_back(orders.owner.get());
  }
  if (_data->publications) {
    const Publications now = PublicationsOf(*_data->publications->root);
    drift.publications = now != _data->publications->after && now != _data->publications->before;
  }
  return drift;
}

// Joins a later change to this one by keeping the earliest `before` and the latest `after` of each
// part. A value going 1 to 2 here and 2 to 3 in `later` becomes 1 to 3. Parts of `later` are moved
// out, so it is not to be used afterwards.
void ProductChange::Absorb(ProductChange&& later) {
  if (!later._data) return;
  if (!_data) {
    _data = std::move(later._data);
    return;
  }
  Data& data = *_data;
  for (Data::ParameterStates& states : later._data->parameters) {
    auto same = std::find_if(data.parameters.begin(), data.parameters.end(),
                             [&](const Data::ParameterStates& known) { return known.parameter == states.parameter; });
    if (same == data.parameters.end())
      data.parameters.push_back(std::move(states));
    else
      same->after = std::move(states.after);
  }
  // A later change may take an earlier one back: 1 to 2 followed by 2 to 1 leaves equal states,
  // and the entry goes.
  std::erase_if(data.parameters, [](const Data::ParameterStates& states) { return states.before == states.after; });
  for (Data::Orders& orders : later._data->orders) {
    auto same = std::find_if(data.orders.begin(), data.orders.end(),
                             [&](const Data::Orders& known) { return known.owner == orders.owner; });
    if (same == data.orders.end()) {
      data.orders.push_back(std::move(orders));
      continue;
    }
    same->after = std::move(orders.after);
    // The joined range covers both: positions 1 to 2 and 3 to 4 become 1 to 4. It may be wider
    // than the real difference, as the orders are not compared child by child again.
    same->first = std::min(same->first, orders.first);
    same->last = std::max(same->last, orders.last);
  }
  std::erase_if(data.orders, [](const Data::Orders& orders) { return orders.before == orders.after; });
  if (later._data->publications) {
    if (data.publications)
      data.publications->after = std::move(later._data->publications->after);
    else
      data.publications = std::move(later._data->publications);
    if (data.publications->before == data.publications->after) data.publications.reset();
  }
}

bool ProductChange::PublicationsChanged() const {
  return _data && _data->publications;
}

// Lists each target whose name and parameter pair is found on one side only. When a port "P" moves
// from A to B, ("P", A) is missing after and ("P", B) is missing before, so the result is A, B. A
// mere change of port order gives no targets.
std::vector<QORBaseUnknown*> ProductChange::PublicationTargets() const {
  std::vector<QORBaseUnknown*> targets;
  if (!PublicationsChanged()) return targets;
  const Publications& before = _data->publications->before;
  const Publications& after = _data->publications->after;
  auto addMissing = [&targets](const Publications& from, const Publications& in) {
    for (const auto& publication : from) {
      if (std::find(in.begin(), in.end(), publication) != in.end()) continue;
      QORBaseUnknown* target = publication.second.get();
      // A port without a target is passed over, and a parameter published under several names is
      // listed once.
      if (target && std::find(targets.begin(), targets.end(), target) == targets.end()) targets.push_back(target);
    }
  };
  addMissing(before, after);
  addMissing(after, before);
  return targets;
}

// Gives 0 when the publications did not change, whatever number of ports the root has.
int ProductChange::PublicationCountBefore() const {
  return PublicationsChanged() ? static_cast<int>(_data->publications->before.size()) : 0;
}

int ProductChange::PublicationCountAfter() const {
  return PublicationsChanged() ? static_cast<int>(_data->publications->after.size()) : 0;
}

// ---- Recording ----

class ChangeRecording::Collector final : public ChangeListener {
public:
  // Puts itself in front of the listener already on the root and remembers that one as _outer, so
  // recordings can nest. With a null root it stays idle and Finish returns empty data.
  explicit Collector(ProductRoot* root) : _root(QORHandle<ProductRoot>::Share(root)) {
    if (!_root) return;
    _outer = _root->GetChangeListener();
    _root->SetChangeListener(this);
  }
  ~Collector() { Stop(); }
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;

  // Passes the note on before its own check, so that each listener in the chain decides for itself
  // what it has seen. Only the first note of a parameter copies its state; later ones would copy a
  // state already changed.
  void BeforeParameterChange(ModelParameter& parameter) override {
    if (_outer) _outer->BeforeParameterChange(parameter);
    if (!_seenParameters.insert(&parameter).second) return;
    // The shared handle also keeps the parameter's address from being reused while _seenParameters
    // still contains it.
    _data.parameters.push_back({QORHandle<ModelParameter>::Share(&parameter), parameter.State(), {}});
  }

  void BeforeOrderChange(ProductNode& owner) override {
    if (_outer) _outer->BeforeOrderChange(owner);
    if (!_seenOwners.insert(&owner).second) return;
    _data.orders.push_back({ProductNode_var::Share(&owner), owner.ChildParameters(), {}, 0, 0});
  }

  void BeforePublicationChange(ProductRoot& root) override {
    if (_outer) _outer->BeforePublicationChange(root);
    if (_data.publications) return;
    _data.publications =
        ProductChange::Data::PublicationLists{QORHandle<ProductRoot>::Share(&root), PublicationsOf(root), {}};
  }

  /// Compares each noted state with the state now and keeps the ones that differ.
  ProductChange::Data Finish() {
    // Leaves the chain first, so that nothing can add to the data while it is being compared.
    Stop();
    ProductChange::Data data = std::move(_data);
    // A moved-from optional still counts as filled, so the data is reset explicitly; a second
    // Finish then returns nothing.
    _data = {};
    std::erase_if(data.parameters, [](ProductChange::Data::ParameterStates& states) {
      states.after = states.parameter->State();
      return states.after == states.before;
    });
    std::erase_if(data.orders, [](ProductChange::Data::Orders& orders) {
      orders.after = orders.owner->ChildParameters();
      const std::size_t size = std::min(orders.before.size(), orders.after.size());
      std::size_t first = 0;
      // Skips the equal start, after which the loop below skips the equal end. For A B C D turned
      // into A C B D, `first` stops at 1 and `last` falls from 4 to 3, which is stored as the
      // inclusive range 1 to 2.
      while (first < size && orders.before[first] == orders.after[first])
        ++first;
      if (first == size && orders.before.size() == orders.after.size()) return true;
      std::size_t last = size;
      while (last > first + 1 && orders.before[last - 1] == orders.after[last - 1])
        --last;
      orders.first = static_cast<int>(first);
      orders.last = static_cast<int>(last - 1);
      return false;
    });
    if (data.publications) {
      data.publications->after = PublicationsOf(*data.publications->root);
      if (data.publications->after == data.publications->before) data.publications.reset();
    }
    return data;
  }

private:
  // Runs from both Finish and the destructor; the null _root left by the first run makes the
  // second do nothing.
  void Stop() {
    if (!_root) return;
    // A recording that ends out of turn unlinks itself from the chain of those started later, so
    // that none of them tells it anything afterwards.
    if (_root->GetChangeListener() == this) {
      _root->SetChangeListener(_outer);
    } else {
      for (auto* later = dynamic_cast<Collector*>(_root->GetChangeListener()); later;
           later = dynamic_cast<Collector*>(later->_outer)) {
        // Looks for the recording whose next listener is this one. If A started before B and ends
        // first, B is made to point at what A pointed at.
        if (later->_outer != this) continue;
        later->_outer = _outer;
        break;
      }
    }
    _root = nullptr;
  }

  QORHandle<ProductRoot> _root;
  // Borrowed: a listener further out must stay alive or unlink itself, as Stop does.
  ChangeListener* _outer = nullptr;
  ProductChange::Data _data;
  std::unordered_set<const ModelParameter*> _seenParameters;
  std::unordered_set<const ProductNode*> _seenOwners;
};

// Listening starts in the collector's constructor, so changes count from here on.
ChangeRecording::ChangeRecording(Product& product)
    : _collector(std::make_unique<Collector>(product.Data().root.get())) {}

ChangeRecording::~ChangeRecording() = default;

// Ends the recording: later changes to the product are not noted, and calling it again gives an
// empty change.
ProductChange ChangeRecording::Finish() {
  ProductChange change;
  change._data = std::make_unique<ProductChange::Data>(_collector->Finish());
  return change;
}

} // namespace qor
