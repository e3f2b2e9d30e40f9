// The root object of a product and its publications.
#include "Product/ProductRoot.h"

#include "Framework/QORCatalog.h"
#include "Framework/QORDiagnostics.h"
#include "Knowledge/ParameterDictionary.h"
#include "Product/NavigationInstance.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace qor {

namespace {

// Keeps a product's publications as ports in one ordered list, with lookups by port name and by
// target beside it. Creating, removing, restoring and detaching change the list and the lookups
// together, because the lookups hold bare pointers and name views into ports that only the list
// keeps alive. Creation and removal by a caller are checked and noted as changes, while AddPort
// and RestorePublications trust their input. Navigation instances are indexed by target in the
// same way, but they belong to the tree.
constexpr const char* kPublicationCatalog = "PLMPublications";

/// Records a publication error with its catalog message (or the English text when the catalog
/// lacks it) and answers the result that stands for it.
HRESULT PublicationError(const char* key, const std::vector<QORUnicodeString>& parameters,
                         const QORUnicodeString& englishText) {
  QORUnicodeString message = QORMsgCatalog::BuildMessage(kPublicationCatalog, key, parameters.data(),
                                                         static_cast<int>(parameters.size()), englishText);
  // An empty text from the catalog falls back to the English one, so the error object does not go
  // out without a message.
  if (message.IsEmpty()) message = englishText;
  auto error = QORHandle<QORError>::Adopt(new QORError(key, kPublicationCatalog, message));
  return QORError::GetReturn(2, error.get(), nullptr, "ProductRoot", __LINE__);
}

// A navigation instance is replaced by the parameter it resolves to, so a port points at the
// parameter itself. The answer is null for any other node that is not a parameter.
ModelParameter* PublishableParameter(QORBaseUnknown* target) {
  ProductNode* node = NodeOf(target);
  if (auto* instance = dynamic_cast<NavigationInstance*>(node)) return instance->ResolvedParameter();
  return dynamic_cast<ModelParameter*>(node);
}

} // namespace

// What the indexes hold is borrowed from what _ports and the tree hold.
struct ProductRoot::Indexes {
  // The keys are views of the ports' own ids, not copies, so an entry has to go before its port is
  // released.
  std::unordered_map<std::string_view, ParameterPort*> portsByName;
  std::unordered_map<const ProductNode*, std::vector<ParameterPort*>> portsByTarget;
  std::unordered_map<const ProductNode*, std::vector<NavigationInstance*>> instancesByTarget;
};

ProductRoot::ProductRoot(std::string id, std::string title)
    : ModelObject(std::move(id), std::move(title)), _indexes(std::make_unique<Indexes>()) {}

// Defined here, where Indexes is a complete type, because the unique_ptr that holds it cannot be
// destroyed from the header's forward declaration.
ProductRoot::~ProductRoot() = default;

HRESULT ProductRoot::CreatePublication(int, const QORIType_var& type, const QORUnicodeString& name,
                                       const QORILinkableObject_var& target, PLMIPublication_var& publication, void*) {
  publication = nullptr;
  if (name.IsEmpty()) {
    return PublicationError("PublicationNameEmpty", {}, "A publication needs a name.");
  }
  if (FindPort(name.Utf8())) {
    return PublicationError(
        "PublicationNameUsed", {name, QORUnicodeString(Id())},
        QORUnicodeString("A publication named \"" + name.Utf8() + "\" already exists on " + Id() + "."));
  }
  const TypeNode* portType = TypeNode::Of(type.get());
  if (!portType || !portType->IsKindOfName(kParameterPortTypeName)) {
    return PublicationError("PublicationTypeInvalid", {}, "A publication must be a parameter port.");
  }
  ModelParameter* parameter = PublishableParameter(target.get());
  // Top climbs the owners, so a parameter of another product, or one cut from this tree, ends at a
  // different node and is refused.
  if (!parameter || parameter->Top() != this) {
    return PublicationError("PublicationTargetInvalid", {}, "Only a parameter of this product can be published.");
  }
  // Comes after the last refusal and before the ports change: a refused call notes nothing, and
  // the ports are still the old ones at this point.
  NotePublicationChange(*this);
  publication = PLMIPublication_var(static_cast<PLMIPublication*>(AddPort(name.Utf8(), parameter)));
  return S_OK;
}

HRESULT ProductRoot::RemovePublication(const PLMIPublication_var& publication) {
  ProductNode* node = NodeOf(publication.get());
  // Comparing the node found by name with the one given refuses a port of another product that
  // merely has the same name, as well as a port already removed from here.
  if (!node || FindPort(node->Id()) != node) return E_INVALIDARG;
  auto held = std::find_if(_ports.begin(), _ports.end(),
                           [node](const QORHandle<ParameterPort>& port) { return port.get() == node; });
  NotePublicationChange(*this);
  // This handle keeps the port alive once the list lets go of it, as its id, its target and Detach
  // are still needed below.
  QORHandle<ParameterPort> removed = *held;
  _indexes->portsByName.erase(removed->Id());
  if (auto pointing = _indexes->portsByTarget.find(removed->Target()); pointing != _indexes->portsByTarget.end()) {
    std::erase(pointing->second, removed.get());
    // A target whose last port goes loses its entry too, so the index does not collect empty lists
    // under old node addresses.
    if (pointing->second.empty()) _indexes->portsByTarget.erase(pointing);
  }
  _ports.erase(held);
  removed->Detach();
  return S_OK;
}

int ProductRoot::GetPublicationCount() {
  return static_cast<int>(_ports.size());
}

HRESULT ProductRoot::GetPublication(int position, PLMIPublication_var& publication) {
  publication = nullptr;
  // Positions count from 1: with three ports, 3 reads _ports[2], while 0 and 4 are refused and
  // leave the publication null.
  if (position < 1 || position > GetPublicationCount()) return E_INVALIDARG;
  publication =
      PLMIPublication_var::Share(static_cast<PLMIPublication*>(_ports[static_cast<std::size_t>(position - 1)].get()));
  return S_OK;
}

ParameterPort* ProductRoot::FindPort(std::string_view name) const {
  auto found = _indexes->portsByName.find(name);
  return found == _indexes->portsByName.end() ? nullptr : found->second;
}

ParameterPort* ProductRoot::AddPort(const std::string& name, ModelParameter* target) {
  auto port = QORHandle<ParameterPort>::Adopt(new ParameterPort(name, this, target));
  try {
    Keep(port);
  } catch (...) {
    // The port already has this root as owner, so one that could not be kept is cut from it before
    // the exception goes on.
    port->Detach();
    throw;
  }
  return port.get();
}

// The port's name must not be in use here: emplace leaves an existing entry as it is, so a second
// port of that name would be listed but not found by name.
void ProductRoot::Keep(const QORHandle<ParameterPort>& port) {
  // Indexed and kept all together or not at all, even when memory runs out half-way.
  auto named = _indexes->portsByName.emplace(port->Id(), port.get()).first;
  try {
    std::vector<ParameterPort*>& pointing = _indexes->portsByTarget[port->Target()];
    pointing.push_back(port.get());
    try {
      _ports.push_back(port);
    } catch (...) {
      pointing.pop_back();
      throw;
    }
  } catch (...) {
    _indexes->portsByName.erase(named);
    throw;
  }
}

void ProductRoot::ReservePorts(std::size_t count) {
  // Reserving up front spares the list and both indexes repeated growth while the ports are added.
  // One new target per port is the most that can come.
  _ports.reserve(_ports.size() + count);
  _indexes->portsByName.reserve(_indexes->portsByName.size() + count);
  _indexes->portsByTarget.reserve(_indexes->portsByTarget.size() + count);
}

namespace {
// Serves both indexes. The span looks straight into the stored list without copying it, so it must
// not be used after ports or instances of that target are added or removed.
template <class Index> auto Listed(const Index& index, const ProductNode* target) {
  using Item = typename Index::mapped_type::value_type;
  auto found = index.find(target);
  return found == index.end() ? std::span<const Item>() : std::span<const Item>(found->second);
}
} // namespace

std::span<ParameterPort* const> ProductRoot::PortsPointingAt(const ProductNode* target) const {
  return Listed(_indexes->portsByTarget, target);
}

void ProductRoot::IndexNavigation(NavigationInstance& instance) {
  // An instance without a target is left out, so null does not become a key.
  if (instance.Target()) _indexes->instancesByTarget[instance.Target()].push_back(&instance);
}

std::span<NavigationInstance* const> ProductRoot::InstancesPointingAt(const ProductNode* target) const {
  return Listed(_indexes->instancesByTarget, target);
}

// Reuses a port when name and target both match. With old ports A to p and B to q, and B to q, A
// to r wanted, B is kept, a new A is made and the old A is detached; the order becomes B, A.
void ProductRoot::RestorePublications(const std::vector<std::pair<std::string, ModelParameter*>>& publications) {
  // The old ports stay held here to the end, which keeps the name views in oldByName valid and
  // lets unchanged ports move back.
  std::vector<QORHandle<ParameterPort>> old = std::move(_ports);
  _ports.clear();
  _indexes->portsByName.clear();
  _indexes->portsByTarget.clear();
  // Names are unique among the ports: a port kept is found by its name, however many there are.
  std::unordered_map<std::string_view, std::size_t> oldByName;
  for (std::size_t i = 0; i < old.size(); ++i)
    oldByName.emplace(old[i]->Id(), i);
  std::vector<bool> kept(old.size(), false);
  for (const auto& [name, target] : publications) {
    auto same = oldByName.find(name);
    if (same == oldByName.end() || kept[same->second] || old[same->second]->Target() != target) {
      AddPort(name, target);
      continue;
    }
    kept[same->second] = true;
    Keep(old[same->second]);
  }
  for (std::size_t i = 0; i < old.size(); ++i) {
    if (!kept[i]) old[i]->Detach();
  }
}

// The indexes are emptied first because they borrow from the ports and the tree. The ports are
// then taken out of the list before they are cut, so the root shows none while that runs, and the
// tree itself goes last.
void ProductRoot::Detach() {
  _indexes->portsByName.clear();
  _indexes->portsByTarget.clear();
  _indexes->instancesByTarget.clear();
  std::vector<QORHandle<ParameterPort>> ports = std::move(_ports);
  _ports.clear();
  for (const QORHandle<ParameterPort>& port : ports)
    port->Detach();
  ModelObject::Detach();
}

} // namespace qor
