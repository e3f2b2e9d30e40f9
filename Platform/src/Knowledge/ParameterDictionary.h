// The process-wide parameter dictionary of types, magnitudes and parameter types.
//
// Formatted-string types belong to a product and are found through the current one.
#pragma once

#include "Knowledge/KnowledgeTypes.h"

#include <string_view>
#include <vector>

namespace qor {

class ParameterDictionary final : public QORIParmDictionary {
  QOR_DECLARE_CLASS(ParameterDictionary)

  /// The dictionary, created on first use and kept (marked permanent) for the process.
  static ParameterDictionary& Instance();

  /// A process-wide type or a formatted-string type of the current product, by name (case
  /// ignored); null for an unknown or null name.
  QORIType_var FindTypeByName(const char* name) override;

  /// The process-wide type of that name (case ignored), or null.
  QORICkeType* FindProcessType(std::string_view name) const;
  /// The parameter type that a model file names exactly ("LengthParameter"), or null. Formatted
  /// string types are not among them: see MakeFormattedType.
  QORICkeType* FindParameterType(std::string_view name) const;
  /// The names of the parameter types of model files, for messages.
  std::vector<std::string> ParameterTypeNames() const;

  /// A new formatted-string type "<Format>FormattedStringParameter", a kind of String.
  QORHandle<QORICkeType> MakeFormattedType(std::shared_ptr<const CompiledFormat> format) const;

  QORICkeType* Real() const { return _real; }
  QORICkeType* Integer() const { return _integer; }
  QORICkeType* Boolean() const { return _boolean; }
  QORICkeType* String() const { return _string; }

protected:
  ~ParameterDictionary() override;

private:
  ParameterDictionary();
  /// Takes over the creation reference of `type` (and so owns it) and marks it permanent.
  QORICkeType* Add(QORICkeType* type, bool parameterType = false);
  QORICkeType* AddType(std::string name, QORICkeType* base, ValueKind kind, bool parameterType = false);

  std::vector<QORICkeType*> _types;          // owned, permanent
  std::vector<QORICkeType*> _parameterTypes; // borrowed from _types
  QORICkeType* _real = nullptr;
  QORICkeType* _integer = nullptr;
  QORICkeType* _boolean = nullptr;
  QORICkeType* _string = nullptr;
  QORICkeType* _formattedString = nullptr;
};

/// The name that formatted-string types derive from and answer IsaKindOfName for.
inline constexpr std::string_view kFormattedStringTypeName = "FormattedStringParameter";

/// The knowledge type of parameter ports (QORPLMParameterPrivateServices::_usParameterPort).
inline constexpr std::string_view kParameterPortTypeName = "PLMParameterPort";

} // namespace qor
