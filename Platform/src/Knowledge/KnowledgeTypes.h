// The knowledge types of the parameter dictionary: types, magnitudes, units and string formats.
#pragma once

#include "Knowledge/FormatPattern.h"
#include "Knowledge/UnitTable.h"
#include "Parameters/QORKnowledgeTypes.h"

#include <memory>
#include <string>
#include <string_view>

namespace qor {

/// What values of a type hold, and so how their texts are read and written.
enum class ValueKind { None, Boolean, String, Integer, Real, Magnitude };

/// A string format as a formatted-string type uses it, its pattern compiled once.
struct CompiledFormat {
  std::string name;
  std::string defaultValue;
  /// ECMAScript, matched against the whole text; empty: any text.
  std::string pattern;
  /// Null without a pattern.
  std::shared_ptr<const FormatPattern> compiled;

  /// Compiles `pattern` (see FormatPattern::Compile); null, with `error` saying why, when it is
  /// refused.
  static std::shared_ptr<const CompiledFormat> Make(std::string name, std::string defaultValue, std::string pattern,
                                                    std::string& error);
  /// True when the whole text matches the pattern (always, without a pattern). A match that gives
  /// up at its limits is false and is written to the diagnostic log, naming the format.
  bool Accepts(std::string_view text) const;
};

/// The part of every knowledge type that the services read: its name, its base and what its values
/// are. Bases are process-wide types, so the raw base pointer never dangles.
class QOR_PLATFORM_API TypeNode {
public:
  TypeNode(std::string name, const TypeNode* base, ValueKind kind, const MagnitudeDefinition* magnitude,
           std::shared_ptr<const CompiledFormat> format);
  virtual ~TypeNode();
  TypeNode(const TypeNode&) = delete;
  TypeNode& operator=(const TypeNode&) = delete;

  const std::string& Name() const { return _name; }
  const TypeNode* Base() const { return _base; }
  ValueKind Kind() const { return _kind; }
  /// The magnitude of a magnitude kind, else null.
  const MagnitudeDefinition* Magnitude() const { return _magnitude; }
  /// The string format of a formatted-string type, else null.
  const CompiledFormat* Format() const { return _format.get(); }

  /// True when this type or one of its bases is named `name`, case ignored.
  bool IsKindOfName(std::string_view name) const;
  /// True when `other` is this type or one of its bases (types are compared by name).
  bool IsKindOf(const TypeNode* other) const;

  /// The node behind a type handed to the services; null for a foreign or null type.
  static const TypeNode* Of(QORIType* type);

private:
  std::string _name;
  const TypeNode* _base;
  ValueKind _kind;
  const MagnitudeDefinition* _magnitude;
  std::shared_ptr<const CompiledFormat> _format;
};

/// A type without units.
class QOR_PLATFORM_API KnowledgeType final : public QORICkeType, public TypeNode {
  QOR_DECLARE_CLASS(KnowledgeType)

  KnowledgeType(std::string name, const TypeNode* base, ValueKind kind, const MagnitudeDefinition* magnitude = nullptr,
                std::shared_ptr<const CompiledFormat> format = nullptr);

  QORUnicodeString GetName() override;
  QORCke::Boolean IsaKindOfName(const char* name) override;
  QORCke::Boolean IsaKindOfType(QORIType* type) override;

protected:
  ~KnowledgeType() override;
};

/// A unit of a magnitude; it describes an entry of the unit table.
class QOR_PLATFORM_API KnowledgeUnit final : public QORICkeUnit {
  QOR_DECLARE_CLASS(KnowledgeUnit)

  explicit KnowledgeUnit(const UnitDefinition& definition);

  QORUnicodeString GetName() override;
  QORUnicodeString GetSymbol() override;
  const UnitDefinition& Definition() const { return _definition; }

protected:
  ~KnowledgeUnit() override;

private:
  const UnitDefinition& _definition;
};

/// A magnitude of the dictionary (Length, Angle, Mass, Time) with its units.
class QOR_PLATFORM_API KnowledgeMagnitude final : public QORICkeMagnitude, public TypeNode {
  QOR_DECLARE_CLASS(KnowledgeMagnitude)

  KnowledgeMagnitude(const MagnitudeDefinition& definition, const TypeNode* base);

  QORUnicodeString GetName() override;
  QORCke::Boolean IsaKindOfName(const char* name) override;
  QORCke::Boolean IsaKindOfType(QORIType* type) override;
  /// Never null: every magnitude of the table has units.
  QORICkeUnit_var GetDefaultUnit() override;
  /// The same list for the whole process, in table order.
  QORListValQORBaseUnknown_var* ListUnits() override;

protected:
  ~KnowledgeMagnitude() override;

private:
  QORListValQORBaseUnknown_var _units;
};

} // namespace qor
