// The process-wide parameter dictionary and the contract's entry points to it.
#include "Knowledge/ParameterDictionary.h"

#include "Knowledge/VolatileFactory.h"
#include "ObjectModel/QORClassDefinition.h"
#include "Parameters/QORParameterServices.h"
#include "Platform/ProductModel.h"
#include "Product/ProductData.h"

namespace qor {

// Builds one process-wide list of knowledge types in its constructor and answers lookups by name
// over that list. A base type has to be added before the types that derive from it, and the unit
// table supplies the magnitudes with one parameter type each. Formatted-string types are not kept
// here: MakeFormattedType hands a new one to its caller, and FindTypeByName asks the current
// product once the process-wide list has no match. The type getters and RetrieveKnowledgeType go
// through Instance(), while GetMagnitudeOfType only follows base links.
QOR_DEFINE_CLASS(ParameterDictionary, QORIParmDictionary, QORClassKindImplementation)

namespace {
// Null gives null, and so does a type that is no TypeNode. The lookups below use the result
// unchecked, so whatever enters _types must be a TypeNode.
const TypeNode* NodeOf(QORICkeType* type) {
  return type ? dynamic_cast<const TypeNode*>(type) : nullptr;
}
} // namespace

ParameterDictionary& ParameterDictionary::Instance() {
  // Never released: process-wide services outlive every product and module.
  static ParameterDictionary* dictionary = [] {
    // The local static runs this once even when several threads arrive together, so no caller gets
    // a half-filled dictionary. The constructor must not call Instance() itself, as it would
    // re-enter this initialization.
    auto* created = new ParameterDictionary();
    QORMarkPermanent(created);
    return created;
  }();
  return *dictionary;
}

// Every type made here is handed to Add, which keeps its creation reference.
ParameterDictionary::ParameterDictionary() {
  // AddType reads the base at once, so _real must be set before Integer and _string before the
  // formatted string.
  _real = AddType("Real", nullptr, ValueKind::Real);
  _integer = AddType("Integer", _real, ValueKind::Integer);
  _boolean = AddType("Boolean", nullptr, ValueKind::Boolean);
  _string = AddType("String", nullptr, ValueKind::String);
  _formattedString = AddType(std::string(kFormattedStringTypeName), _string, ValueKind::String);
  AddType(std::string(kParameterPortTypeName), nullptr, ValueKind::None);

  AddType("BooleanParameter", _boolean, ValueKind::Boolean, true);
  AddType("StringParameter", _string, ValueKind::String, true);
  AddType("IntegerParameter", _integer, ValueKind::Integer, true);
  AddType("RealParameter", _real, ValueKind::Real, true);
  for (const MagnitudeDefinition& definition : MagnitudeTable()) {
    // For "Length" this adds the magnitude on top of Real, then "LengthParameter" on top of the
    // magnitude. GetMagnitudeOfType relies on that chain.
    QORICkeType* magnitude = Add(new KnowledgeMagnitude(definition, NodeOf(_real)));
    auto* parameterType = new KnowledgeType(std::string(definition.name) + "Parameter", NodeOf(magnitude),
                                            ValueKind::Magnitude, &definition);
    Add(parameterType, true);
  }
}

ParameterDictionary::~ParameterDictionary() {
  // Gives back the creation references; _parameterTypes only borrows the same pointers and must
  // not release them again.
  for (QORICkeType* type : _types)
    type->Release();
}

QORICkeType* ParameterDictionary::Add(QORICkeType* type, bool parameterType) {
  QORMarkPermanent(type);
  if (auto* magnitude = dynamic_cast<QORICkeMagnitude*>(type)) {
    // The units of a magnitude are marked along with it. Their list counts from 1, hence the bound
    // that includes Size().
    QORListValQORBaseUnknown_var* units = magnitude->ListUnits();
    for (int position = 1; units && position <= units->Size(); ++position)
      QORMarkPermanent((*units)[position].get());
  }
  _types.push_back(type);
  if (parameterType) _parameterTypes.push_back(type);
  return type;
}

QORICkeType* ParameterDictionary::AddType(std::string name, QORICkeType* base, ValueKind kind, bool parameterType) {
  const TypeNode* baseNode = NodeOf(base);
  // A derived type takes over the magnitude of its base; without a base it has none.
  const MagnitudeDefinition* magnitude = baseNode ? baseNode->Magnitude() : nullptr;
  return Add(new KnowledgeType(std::move(name), baseNode, kind, magnitude), parameterType);
}

QORIType_var ParameterDictionary::FindTypeByName(const char* name) {
  if (!name) return nullptr;
  // The process-wide types come first, so a product's format cannot hide one of them by using its
  // name.
  if (QORICkeType* type = FindProcessType(name)) return QORIType_var(type);
  if (Product* product = Product::Current()) {
    if (QORICkeType* type = product->Data().FindFormattedType(name)) return QORIType_var(type);
  }
  return nullptr;
}

QORICkeType* ParameterDictionary::FindProcessType(std::string_view name) const {
  for (QORICkeType* type : _types) {
    if (EqualsIgnoringCase(NodeOf(type)->Name(), name)) return type;
  }
  return nullptr;
}

QORICkeType* ParameterDictionary::FindParameterType(std::string_view name) const {
  for (QORICkeType* type : _parameterTypes) {
    // Case counts here: "lengthparameter" finds nothing, although FindProcessType would find it.
    if (NodeOf(type)->Name() == name) return type;
  }
  return nullptr;
}

std::vector<std::string> ParameterDictionary::ParameterTypeNames() const {
  std::vector<std::string> names;
  for (QORICkeType* type : _parameterTypes)
    names.push_back(NodeOf(type)->Name());
  return names;
}

QORHandle<QORICkeType> ParameterDictionary::MakeFormattedType(std::shared_ptr<const CompiledFormat> format) const {
  // The name is built before `format` is moved from below. A format named "Code" gives
  // "CodeFormattedStringParameter".
  std::string name = format->name + std::string(kFormattedStringTypeName);
  return QORHandle<QORICkeType>::Adopt(
      new KnowledgeType(std::move(name), NodeOf(_formattedString), ValueKind::String, nullptr, std::move(format)));
}

} // namespace qor

QORIParmDictionary_var QORCkeGlobalFunctions::GetParmDictionary() {
  return QORIParmDictionary_var(&qor::ParameterDictionary::Instance());
}

QORIVolatileFactory_var QORCkeGlobalFunctions::GetVolatileFactory() {
  return QORIVolatileFactory_var(&qor::VolatileFactory::Instance());
}

QORICkeMagnitude_var QORCkeGlobalFunctions::GetMagnitudeOfType(QORIType* type) {
  // A parameter type derives from the magnitude it is measured in (ParameterDictionary's table).
  for (const qor::TypeNode* node = qor::TypeNode::Of(type); node; node = node->Base()) {
    // The walk starts at the type itself, so a magnitude is its own answer and Real, which has
    // none below it, gives null.
    if (const auto* magnitude = dynamic_cast<const qor::KnowledgeMagnitude*>(node))
      return QORICkeMagnitude_var(const_cast<qor::KnowledgeMagnitude*>(magnitude));
  }
  return nullptr;
}

QORIType* QORParmDictionary::RealType() {
  return qor::ParameterDictionary::Instance().Real();
}
QORIType* QORParmDictionary::BooleanType() {
  return qor::ParameterDictionary::Instance().Boolean();
}
QORIType* QORParmDictionary::StringType() {
  return qor::ParameterDictionary::Instance().String();
}
QORIType* QORParmDictionary::IntegerType() {
  return qor::ParameterDictionary::Instance().Integer();
}

HRESULT QORCkeTypeProtectedServices::RetrieveKnowledgeType(const char* name, QORIType_var& type) {
  type = qor::ParameterDictionary::Instance().FindTypeByName(name);
  return type ? S_OK : E_FAIL;
}
