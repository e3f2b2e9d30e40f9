// The knowledge types of the parameter dictionary.
#include "Parameters/KnowledgeTypes.h"

#include "ObjectModel/QORClassDefinition.h"
#include <utility>

namespace qor {

// Implements the types, units and magnitudes of the dictionary, with the text formats a type may
// carry. Type nodes form a chain through their base pointers, and kind questions are answered by
// walking that chain and comparing names. The type and magnitude classes both forward their
// interface's name and kind calls to this shared node. A magnitude also builds its unit objects on
// construction, in the order of its definition, and that order decides the default unit.
QOR_DEFINE_CLASS(KnowledgeType, QORICkeType, QORClassKindImplementation)
QOR_DEFINE_CLASS(KnowledgeUnit, QORICkeUnit, QORClassKindImplementation)
QOR_DEFINE_CLASS(KnowledgeMagnitude, QORICkeMagnitude, QORClassKindImplementation)

std::shared_ptr<const CompiledFormat> CompiledFormat::Make(std::string name, std::string defaultValue,
                                                           std::string pattern, std::string& error) {
  auto format = std::make_shared<CompiledFormat>();
  format->name = std::move(name);
  format->defaultValue = std::move(defaultValue);
  format->pattern = std::move(pattern);
  // An empty pattern leaves `regex` unset, which Accepts reads as "any text will do". A malformed
  // one gives null and fills `error`, so the caller must test the result.
  if (!format->pattern.empty()) {
    try {
      format->regex.emplace(format->pattern, std::regex::ECMAScript);
    } catch (const std::regex_error& failure) {
      error = std::string("pattern is no valid ECMAScript regular expression (") + failure.what() + ")";
      return nullptr;
    }
  }
  return format;
}

bool CompiledFormat::Accepts(std::string_view text) const {
  if (!regex) return true;
  try {
    // The whole text must match, not just a part: "[0-9]+" accepts "12" but refuses "12a".
    return std::regex_match(text.begin(), text.end(), *regex);
  } catch (const std::regex_error&) {
    // A pattern too complex for this text: the text cannot be shown to match.
    return false;
  }
}

// The base is kept as a plain pointer that IsKindOfName follows later, so it must outlive this
// node.
TypeNode::TypeNode(std::string name, const TypeNode* base, ValueKind kind, const MagnitudeDefinition* magnitude,
                   std::shared_ptr<const CompiledFormat> format)
    : _name(std::move(name)), _base(base), _kind(kind), _magnitude(magnitude), _format(std::move(format)) {}

TypeNode::~TypeNode() = default;

// The walk starts at the node itself, so a type is a kind of its own name; it ends at the root,
// whose base is null.
bool TypeNode::IsKindOfName(std::string_view name) const {
  for (const TypeNode* type = this; type; type = type->_base) {
    if (EqualsIgnoringCase(type->_name, name)) return true;
  }
  return false;
}

// Compares by name, not by address: two separate nodes with the same name count as the same type.
// A null `other` is a kind of nothing.
bool TypeNode::IsKindOf(const TypeNode* other) const {
  return other && IsKindOfName(other->_name);
}

// Gets from the interface to the node behind it; an implementation that is not a TypeNode gives
// null, which IsKindOf then answers with false.
const TypeNode* TypeNode::Of(QORIType* type) {
  if (!type) return nullptr;
  return dynamic_cast<const TypeNode*>(type->GetImpl());
}

KnowledgeType::KnowledgeType(std::string name, const TypeNode* base, ValueKind kind,
                             const MagnitudeDefinition* magnitude, std::shared_ptr<const CompiledFormat> format)
    : TypeNode(std::move(name), base, kind, magnitude, std::move(format)) {}

KnowledgeType::~KnowledgeType() = default;

QORUnicodeString KnowledgeType::GetName() {
  return QORUnicodeString(Name());
}

QORCke::Boolean KnowledgeType::IsaKindOfName(const char* name) {
  return name && IsKindOfName(name);
}

QORCke::Boolean KnowledgeType::IsaKindOfType(QORIType* type) {
  return IsKindOf(TypeNode::Of(type));
}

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
  for (const UnitDefinition& unit : definition.units) {
    auto created = QORHandle<KnowledgeUnit>::Adopt(new KnowledgeUnit(unit));
    _units.Append(QORBaseUnknown_var(created.get()));
  }
}

KnowledgeMagnitude::~KnowledgeMagnitude() = default;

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
  // The list counts from 1, so this is the first unit of the definition; a magnitude without units
  // returned null above.
  return QORICkeUnit_var(_units[1]);
}

// Hands out the magnitude's own list, not a copy: the caller must not delete it, and changes made
// through it also affect GetDefaultUnit.
QORListValQORBaseUnknown_var* KnowledgeMagnitude::ListUnits() {
  return &_units;
}

} // namespace qor
