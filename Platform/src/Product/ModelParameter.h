// A parameter of a product: its typed state, its readers, and its recorded writers.
//
// Its classes are PCCMemPlmParameter, PCCMemParameterUsage, PCCMemParameterAggregation and
// PCCMemComputedParameter. Each writer is applied for real and recorded as a Write fact.
#pragma once

#include "Knowledge/KnowledgeTypes.h"
#include "Product/ParameterState.h"
#include "Product/ProductNode.h"

namespace qor {

class ModelParameter final : public ProductNode, public QORIPLMParameter, public QORICkeParm, public QORIParmSelector {
public:
  static const char* ClassName() { return "ModelParameter"; }

  /// `type` must be a knowledge type of the dictionary or of the product (a TypeNode).
  ModelParameter(std::string id, std::string_view className, QORHandle<QORICkeType> type, ParameterState state);
  /// The same with the type's node already known (`node` must be TypeNode::Of(type)).
  ModelParameter(std::string id, std::string_view className, QORHandle<QORICkeType> type, const TypeNode& node,
                 ParameterState state);
  /// Puts the type of a formatted string in place of the one the parameter was made with: the
  /// model file reader makes a parameter before it knows the formats when the settings come after
  /// the root.
  void ReplaceFormattedType(QORHandle<QORICkeType> type);

  std::string Title() const override { return _state.title.Str(); }
  /// Aggregations hold parameters.
  bool HoldsParameters() const override;

  const ParameterState& State() const { return _state; }
  /// Puts back a state this parameter had (undo and redo of recorded changes): no writer runs and
  /// nothing is recorded. The product's formulas follow it.
  void RestoreState(const ParameterState& state);
  /// Puts `text` in place of the formula, which the product's formulas have checked ("" takes it
  /// away, the value staying), and records the write: SetFormula, or RemoveFormula.
  void StoreFormula(std::string_view text);
  /// A value the parameter's formula computed, recorded as a Recompute write with `arguments` (the
  /// value's text, and what the recompute comes from).
  void StoreRecomputed(StoredValue value, std::vector<std::string> arguments);
  const TypeNode& TypeInfo() const { return *_typeNode; }
  QORICkeType* Type() const { return _type.get(); }

  // QORICkeParm, QORIParmSelector
  /// The path with backslashes ("Bracket\Arm.1\Width").
  QORUnicodeString GetFullName() override;
  /// The parameter itself.
  HRESULT GetSelectedParm(QORICkeParm_var& parameter) override;

  // Readers
  HRESULT GetType(QORIType_var& type) override;
  HRESULT GetValueMode(int& mode) override;
  /// A new value object (a snapshot); a failure and null without a value.
  HRESULT GetValue(QORIValue_var& value) override;
  HRESULT GetTitle(QORUnicodeString& title) override;
  HRESULT GetDescription(QORUnicodeString& description) override;
  HRESULT GetRole(QORUnicodeString& role) override;
  HRESULT GetDisplayUnitSymbol(QORUnicodeString& symbol) override;
  HRESULT GetLimits(double& min, int& minMode, double& max, int& maxMode) override;
  /// A failure and zeros without tolerances (precisions).
  HRESULT GetTolerances(double& min, double& max, bool& percent) override;
  HRESULT GetPrecisions(double& min, double& max, bool& percent) override;
  /// A new list (a copy): changing it changes nothing here. A failure and null without a list.
  HRESULT GetMultipleValues(QORIList_var& list) override;
  HRESULT GetAuthorizedValues(QORIList_var& list) override;

  // Writers
  HRESULT SetTitle(const QORUnicodeString& title) override;
  HRESULT SetRole(const QORUnicodeString& role) override;
  HRESULT SetDescription(const QORUnicodeString& description) override;
  /// Empty, or a unit of the type's magnitude; anything else is refused (E_INVALIDARG). Another
  /// unit (the empty symbol is the default unit) converts the stored absolute tolerances and
  /// precisions into it, so that they mean the same; percentages stay. A unit in which one of them
  /// would be beyond a double is refused, and nothing changes.
  HRESULT SetDisplayUnitSymbol(const QORUnicodeString& symbol) override;
  /// Refused only when IsRangeConsistent refuses the four; the value is not checked.
  HRESULT SetLimits(double min, int minMode, double max, int maxMode) override;
  /// Each value writer fails (E_FAIL) for a type whose values are of another kind, and
  /// (E_INVALIDARG) for a number that is not finite or, for Integer types, not whole.
  HRESULT SetBooleanValue(bool value) override;
  HRESULT SetStringValue(const QORUnicodeString& value) override;
  HRESULT SetRealValue(double value) override;
  HRESULT SetIntegerValue(int value) override;
  /// Reads the text as a value of the type (ReadValueText); an unreadable text keeps the value.
  HRESULT SetValueFromText(const QORUnicodeString& text) override;
  HRESULT RemoveValue() override;
  /// Reads every item's text as a value of the type; one unreadable item (or a null list) fails
  /// and keeps the old list. An empty list removes the list.
  HRESULT SetMultipleValues(const QORIList_var& list) override;
  HRESULT SetAuthorizedValues(const QORIList_var& list) override;
  /// Set one bound; the pair shares the percent flag, which the last call sets. The other bound
  /// is 0 until it is set. Numbers that are not finite are refused.
  HRESULT SetToleranceMin(double value, bool percent) override;
  HRESULT SetToleranceMax(double value, bool percent) override;
  HRESULT RemoveTolerances() override;
  HRESULT SetPrecisionMin(double value, bool percent) override;
  HRESULT SetPrecisionMax(double value, bool percent) override;
  HRESULT RemovePrecisions() override;

protected:
  ~ModelParameter() override;

private:
  ValueRule Rule() const { return ValueRule::Of(*_typeNode); }
  /// Tells the product's change recording, if any, before a writer changes the state.
  void NoteChange();
  HRESULT Recorded(const char* operation, std::vector<std::string> arguments, HRESULT result);
  HRESULT StoreValue(StoredValue value);
  /// Reads every item text as a value of the type; one unreadable text fails and keeps `target`.
  HRESULT ReadItems(const std::vector<std::string>& texts, StoredList& target);
  /// A list writer: reads the list's item texts once, records them and stores what they read as.
  HRESULT WriteList(const char* operation, const QORIList_var& list, StoredList& target);
  enum class Bound { Min, Max };
  static HRESULT StoreSpread(std::optional<SpreadState>& spread, Bound bound, double value, bool percent);

  QORHandle<QORICkeType> _type;
  const TypeNode* _typeNode;
  ParameterState _state;
};

} // namespace qor
