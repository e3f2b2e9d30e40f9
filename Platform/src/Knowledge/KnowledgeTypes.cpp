// The knowledge types of the parameter dictionary.
#include "Knowledge/KnowledgeTypes.h"

#include "ObjectModel/SpinLock.h"

#include "ObjectModel/QORClassDefinition.h"
#include "Platform/Facts.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace qor {

namespace {

/// The node of every knowledge type alive, by the object the services are handed: finding it
/// costs one lookup instead of a cross cast, for every number that a service converts.
class TypeNodeRegistry {
public:
  /// Never destroyed: types may be released during static destruction.
  static TypeNodeRegistry& Instance() {
    static auto* registry = new TypeNodeRegistry();
    return *registry;
  }

  void Enter(const QORBaseUnknown* object, const TypeNode* node) {
    // The map and the counter change under one lock, so a thread that holds the lock sees both in
    // step.
    std::lock_guard lock(_lock);
    _nodes[object] = node;
    // Makes what each thread remembers stale. A thread that stored its answer at count 5 sees 6
    // and goes back to the map.
    _changes.fetch_add(1, std::memory_order_release);
  }
  void Leave(const QORBaseUnknown* object) {
    std::lock_guard lock(_lock);
    _nodes.erase(object);
    // Without this step a new type allocated at the address of a released one could be answered
    // with the old node, since the remembered object pointer would still be equal.
    _changes.fetch_add(1, std::memory_order_release);
  }
  const TypeNode* Find(const QORBaseUnknown* object) {
    // Types live long and are asked for in runs (a list of many numbers asks for its type once per
    // number): what this thread found last is answered without the lock while no type has come or
    // gone since.
    struct Found {
      const QORBaseUnknown* object = nullptr;
      const TypeNode* node = nullptr;
      std::uint64_t changes = 0;
    };
    thread_local Found last;
    // A null object skips the shortcut because a fresh `last` also holds null. The acquire load
    // pairs with the release increments of Enter and Leave.
    if (object && last.object == object && last.changes == _changes.load(std::memory_order_acquire)) return last.node;
    std::lock_guard lock(_lock);
    auto found = _nodes.find(object);
    // An object that was not entered gives null, and that answer is remembered too, so repeated
    // questions about a foreign type also avoid the lock.
    const TypeNode* node = found == _nodes.end() ? nullptr : found->second;
    // Relaxed order is enough here: the counter changes only under the lock, which this thread
    // holds, so the count belongs to the map state just read.
    last = {object, node, _changes.load(std::memory_order_relaxed)};
    return node;
  }

private:
  objectmodel::SpinLock _lock;
  std::unordered_map<const QORBaseUnknown*, const TypeNode*> _nodes;
  /// Counts every entry and removal; changed under the lock.
  std::atomic<std::uint64_t> _changes{0};
};

} // namespace

QOR_DEFINE_CLASS(KnowledgeType, QORICkeType, QORClassKindImplementation)
QOR_DEFINE_CLASS(KnowledgeUnit, QORICkeUnit, QORClassKindImplementation)
QOR_DEFINE_CLASS(KnowledgeMagnitude, QORICkeMagnitude, QORClassKindImplementation)

std::shared_ptr<const CompiledFormat> CompiledFormat::Make(std::string name, std::string defaultValue,
                                                           std::string pattern, std::string& error) {
  auto format = std::make_shared<CompiledFormat>();
  format->name = std::move(name);
  format->defaultValue = std::move(defaultValue);
  format->pattern = std::move(pattern);
  // `compiled` stays null, which Accepts takes as "any text". `error` is left untouched.
  if (format->pattern.empty()) return format;
  format->compiled = FormatPattern::Compile(format->pattern, error);
  // Compile has already written the reason to `error`, so null is all the caller needs from here.
  if (!format->compiled) return nullptr;
  return format;
}

bool CompiledFormat::Accepts(std::string_view text) const {
  if (!compiled) return true;
  switch (compiled->Judge(text)) {
  case FormatPattern::Match::Matches:
    return true;
  case FormatPattern::Match::DoesNotMatch:
    return false;
  case FormatPattern::Match::GaveUp:
    break;
  }
  // Someone must learn why a text that may well be right was refused.
  Fact report;
  report.kind = FactKind::Log;
  // The report gives the length of the text and the name of the format, not the text itself.
  report.text = "format " + name + ": the pattern gave up on a text of " + std::to_string(text.size()) +
                " bytes (too much backtracking); the text counts as not compliant";
  RecordFact(std::move(report));
  return false;
}

TypeNode::TypeNode(std::string name, const TypeNode* base, ValueKind kind, const MagnitudeDefinition* magnitude,
                   std::shared_ptr<const CompiledFormat> format)
    : _name(std::move(name)), _base(base), _kind(kind), _magnitude(magnitude), _format(std::move(format)) {}

TypeNode::~TypeNode() = default;

bool TypeNode::IsKindOfName(std::string_view name) const {
  // Climbs from this type to the root, whose base is null. The type itself is tested first, so a
  // type is a kind of its own name.
  for (const TypeNode* type = this; type; type = type->_base) {
    if (EqualsIgnoringCase(type->_name, name)) return true;
  }
  return false;
}

bool TypeNode::IsKindOf(const TypeNode* other) const {
  // Names decide, not addresses: two nodes with the same name count as the same type. A null
  // `other`, as Of returns for a foreign type, gives false.
  return other && IsKindOfName(other->_name);
}

const TypeNode* TypeNode::Of(QORIType* type) {
  if (!type) return nullptr;
  // The key must be the same QORBaseUnknown address that the constructor entered, so the question
  // goes to the implementation object and not to the interface pointer.
  return TypeNodeRegistry::Instance().Find(type->GetImpl());
}

KnowledgeType::KnowledgeType(std::string name, const TypeNode* base, ValueKind kind,
                             const MagnitudeDefinition* magnitude, std::shared_ptr<const CompiledFormat> format)
    : TypeNode(std::move(name), base, kind, magnitude, std::move(format)) {
  // The two arguments convert to different base parts of this object, whose addresses may differ;
  // the registry maps the first to the second. Entering comes after the TypeNode part is built, so
  // a lookup finds complete data.
  TypeNodeRegistry::Instance().Enter(this, this);
}

KnowledgeType::~KnowledgeType() {
  // Runs before the TypeNode part is destroyed, so the registry stops giving out the node while it
  // is still whole.
  TypeNodeRegistry::Instance().Leave(this);
}

QORUnicodeString KnowledgeType::GetName() {
  return QORUnicodeString(Name());
}

QORCke::Boolean KnowledgeType::IsaKindOfName(const char* name) {
  // The null test must come first: building a string_view from a null pointer is undefined.
  return name && IsKindOfName(name);
}

QORCke::Boolean KnowledgeType::IsaKindOfType(QORIType* type) {
  return IsKindOf(TypeNode::Of(type));
}

// Only a reference is kept, so the definition must outlive the unit.
KnowledgeUnit::KnowledgeUnit(const UnitDefinition& definition) : _definition(definition) {}

KnowledgeUnit::~KnowledgeUnit() = default;

QORUnicodeString KnowledgeUnit::GetName() {
  return QORUnicodeString(_definition.name);
}

QORUnicodeString KnowledgeUnit::GetSymbol() {
  return QORUnicodeString(_definition.symbol);
}

KnowledgeMagnitude::KnowledgeMagnitude(const MagnitudeDefinition& definition, const TypeNode* base)
    : TypeNode(std::string(definition.name), base, ValueKind::Magnitude, &definition, nullptr) {
  // Units are made once, in the order of the definition; later calls hand out these same objects.
  for (const UnitDefinition& unit : definition.units) {
    auto created = QORHandle<KnowledgeUnit>::Adopt(new KnowledgeUnit(unit));
    // The list takes its own reference, which keeps the unit after `created` goes out of scope at
    // the end of the pass.
    _units.Append(QORBaseUnknown_var(created.get()));
  }
  // Entered last, so that a magnitude found through the registry already has its units.
  TypeNodeRegistry::Instance().Enter(this, this);
}

KnowledgeMagnitude::~KnowledgeMagnitude() {
  TypeNodeRegistry::Instance().Leave(this);
}

QORUnicodeString KnowledgeMagnitude::GetName() {
  return QORUnicodeString(Name());
}

QORCke::Boolean KnowledgeMagnitude::IsaKindOfName(const char* name) {
  return name && IsKindOfName(name);
}

QORCke::Boolean KnowledgeMagnitude::IsaKindOfType(QORIType* type) {
  return IsKindOf(TypeNode::Of(type));
}

QORICkeUnit_var KnowledgeMagnitude::GetDefaultUnit() {
  if (_units.Size() == 0) return nullptr;
  // The list counts from 1, so this is the first unit of the definition.
  return QORICkeUnit_var(_units[1]);
}

QORListValQORBaseUnknown_var* KnowledgeMagnitude::ListUnits() {
  // The caller gets the member itself, not a copy: it must not delete it, and a change to it would
  // be seen by everyone who uses this magnitude.
  return &_units;
}

} // namespace qor
