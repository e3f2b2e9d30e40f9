// A parameter of a product: readers, and writers that apply and record every call.
#include "Product/ModelParameter.h"

#include "Knowledge/KnowledgeValue.h"
#include "Parameters/QORParameterServices.h"
#include "Product/ChangeNotes.h"
#include "Product/ParameterClasses.h"
#include "Product/WriteRecord.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qor {

// The node is looked up through the member because `type` has been moved from by then. This relies
// on _type being declared before _typeNode in the class, since members are initialised in
// declaration order.
ModelParameter::ModelParameter(std::string id, std::string_view className, QORHandle<QORICkeType> type,
                               ParameterState state)
    : ProductNode(std::move(id), className), _type(std::move(type)), _typeNode(TypeNode::Of(_type.get())),
      _state(std::move(state)) {}

// Takes the caller's word that `node` belongs to `type`: nothing here compares them, and every
// later kind check reads the node.
ModelParameter::ModelParameter(std::string id, std::string_view className, QORHandle<QORICkeType> type,
                               const TypeNode& node, ParameterState state)
    : ProductNode(std::move(id), className), _type(std::move(type)), _typeNode(&node), _state(std::move(state)) {}

ModelParameter::~ModelParameter() = default;

// The type and its node change together, since the handle serves GetType while the node drives
// kinds, units and value rules. The stored state is not read again under the new type.
void ModelParameter::ReplaceFormattedType(QORHandle<QORICkeType> type) {
  _type = std::move(type);
  _typeNode = TypeNode::Of(_type.get());
}

// The class name given at construction decides this, not whether there are children at the moment.
bool ModelParameter::HoldsParameters() const {
  return ClassNameOfEntry() == kAggregationClass;
}

QORUnicodeString ModelParameter::GetFullName() {
  std::string name = Path();
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return QORUnicodeString(name);
}

// Hands out this object and not a copy, so writes made through the result change this parameter.
HRESULT ModelParameter::GetSelectedParm(QORICkeParm_var& parameter) {
  parameter = QORICkeParm_var::Share(this);
  return S_OK;
}

HRESULT ModelParameter::GetType(QORIType_var& type) {
  type = QORIType_var(_type.get());
  return S_OK;
}

HRESULT ModelParameter::GetValueMode(int& mode) {
  mode = _state.valueMode;
  return S_OK;
}

// Fails before assigning anything when no value is stored, as after RemoveValue.
HRESULT ModelParameter::GetValue(QORIValue_var& value) {
  if (!_state.value) return E_FAIL;
  auto created = QORHandle<KnowledgeValue>::Adopt(new KnowledgeValue(Id(), *_state.value, Rule()));
  value = QORIValue_var(created.get());
  return S_OK;
}

HRESULT ModelParameter::GetTitle(QORUnicodeString& title) {
  title = QORUnicodeString(_state.title);
  return S_OK;
}

HRESULT ModelParameter::GetDescription(QORUnicodeString& description) {
  description = QORUnicodeString(_state.description);
  return S_OK;
}

HRESULT ModelParameter::GetRole(QORUnicodeString& role) {
  role = QORUnicodeString(_state.role);
  return S_OK;
}

HRESULT ModelParameter::GetDisplayUnitSymbol(QORUnicodeString& symbol) {
  symbol = QORUnicodeString(_state.displayUnit);
  return S_OK;
}

// The numbers come out as stored, but the modes go through ReadLimitMode, so State() is the place
// to see the raw modes.
HRESULT ModelParameter::GetLimits(double& min, int& minMode, double& max, int& maxMode) {
  min = _state.min.value;
  minMode = ReadLimitMode(_state.min.mode);
  max = _state.max.value;
  maxMode = ReadLimitMode(_state.max.mode);
  return S_OK;
}

namespace {

// A reader that fails leaves its outputs as the caller had them: callers read into the members
// they show, and a missing part must not change them.
HRESULT ReadSpread(const std::optional<SpreadState>& spread, double& min, double& max, bool& percent) {
  if (!spread) return E_FAIL;
  min = spread->min;
  max = spread->max;
  percent = spread->percent;
  return S_OK;
}

// Shared by the two list readers. An absent list fails without touching `list`; a present one is
// made into a new list under the parameter's id.
HRESULT HandOutList(const StoredList& values, const std::string& name, const ValueRule& rule, QORIList_var& list) {
  if (!values) return E_FAIL;
  list = MakeValueList(name, *values, rule);
  return S_OK;
}

} // namespace

HRESULT ModelParameter::GetTolerances(double& min, double& max, bool& percent) {
  return ReadSpread(_state.tolerances, min, max, percent);
}

HRESULT ModelParameter::GetPrecisions(double& min, double& max, bool& percent) {
  return ReadSpread(_state.precisions, min, max, percent);
}

HRESULT ModelParameter::GetMultipleValues(QORIList_var& list) {
  return HandOutList(_state.multiple, Id(), Rule(), list);
}

HRESULT ModelParameter::GetAuthorizedValues(QORIList_var& list) {
  return HandOutList(_state.authorized, Id(), Rule(), list);
}

void ModelParameter::RestoreState(const ParameterState& state) {
  // Comes before the assignment so that the old state is still in place while the new one is
  // announced.
  NoteRestore(*this, state);
  _state = state;
}

// An empty text is recorded as a removal with no arguments, any other as a SetFormula with the
// text. Neither touches the value; a computed one arrives through StoreRecomputed.
void ModelParameter::StoreFormula(std::string_view text) {
  NoteChange();
  _state.formula = text;
  if (text.empty()) {
    Recorded("RemoveFormula", {}, S_OK);
  } else {
    Recorded("SetFormula", {std::string(text)}, S_OK);
  }
}

void ModelParameter::StoreRecomputed(StoredValue value, std::vector<std::string> arguments) {
  NoteChange();
  // StoreValue runs while the arguments are evaluated, so the record carries its real outcome. A
  // value that does not fit the type leaves the old one in place, and as nothing is returned, the
  // failure shows just in the record.
  Recorded("Recompute", std::move(arguments), StoreValue(std::move(value)));
}

// Writers call this first, while the old state can still be read, and before they know whether the
// write will be accepted. A refused write has therefore been noted too.
void ModelParameter::NoteChange() {
  NoteParameterChange(*this);
}

// The last step of every writer, for refused writes as well as accepted ones. What RecordWrite
// returns is what the writer's caller gets.
HRESULT ModelParameter::Recorded(const char* operation, std::vector<std::string> arguments, HRESULT result) {
  return RecordWrite(Path(), operation, std::move(arguments), result);
}

// Shows the pattern of the writers: note the change, alter the state, then record the operation
// with its arguments and result. Swapping the first two would let the change notes see the new
// title as the old one.
HRESULT ModelParameter::SetTitle(const QORUnicodeString& title) {
  NoteChange();
  _state.title = title.Utf8();
  return Recorded("SetTitle", {title.Utf8()}, S_OK);
}

HRESULT ModelParameter::SetRole(const QORUnicodeString& role) {
  NoteChange();
  _state.role = role.Utf8();
  return Recorded("SetRole", {role.Utf8()}, S_OK);
}

HRESULT ModelParameter::SetDescription(const QORUnicodeString& description) {
  NoteChange();
  _state.description = description.Utf8();
  return Recorded("SetDescription", {description.Utf8()}, S_OK);
}

namespace {

/// The unit a display unit symbol stands for: the empty symbol is the magnitude's default unit.
const UnitDefinition* DisplayUnitOf(const MagnitudeDefinition& magnitude, std::string_view symbol) {
  return symbol.empty() ? &magnitude.DefaultUnit() : magnitude.FindUnit(symbol);
}

/// An absolute pair stored in `from`, as the same quantities in `to`; a percentage as it is.
/// Nothing when a converted number is beyond a double.
std::optional<SpreadState> SpreadInUnit(const SpreadState& spread, const UnitDefinition& from,
                                        const UnitDefinition& to) {
  // A percentage does not depend on the unit, so it passes through unchanged.
  if (spread.percent) return spread;
  SpreadState converted = spread;
  // Converts by way of MKS, so no factor between each pair of units is needed. With millimetres
  // and centimetres, 0.5 mm becomes 0.0005 m and then 0.05 cm.
  converted.min = to.FromMKS(from.ToMKS(spread.min));
  converted.max = to.FromMKS(from.ToMKS(spread.max));
  if (!std::isfinite(converted.min) || !std::isfinite(converted.max)) return std::nullopt;
  return converted;
}

} // namespace

// Tolerances and precisions are stored in the display unit: a new unit takes them along, so that
// they keep their meaning. A unit too small to hold them is refused and changes nothing.
HRESULT ModelParameter::SetDisplayUnitSymbol(const QORUnicodeString& symbol) {
  NoteChange();
  const std::string text = symbol.Utf8();
  const MagnitudeDefinition* magnitude = _typeNode->Magnitude();
  // A type without a magnitude has no units, so the empty symbol is the one accepted; any other is
  // refused and the stored symbol stays.
  if (!magnitude) {
    const bool none = text.empty();
    if (none) _state.displayUnit = text;
    return Recorded("SetDisplayUnitSymbol", {text}, none ? S_OK : E_INVALIDARG);
  }
  const UnitDefinition* to = DisplayUnitOf(*magnitude, text);
  const UnitDefinition* from = DisplayUnitOf(*magnitude, _state.displayUnit.Str());
  if (!to) return Recorded("SetDisplayUnitSymbol", {text}, E_INVALIDARG);
  // The conversion works on copies, and the state is assigned after both pairs have passed.
  // Converting in place could leave the tolerances in the new unit and the precisions in the old
  // one when the second fails.
  std::optional<SpreadState> tolerances = _state.tolerances;
  std::optional<SpreadState> precisions = _state.precisions;
  // Nothing is converted when the unit stays the same, which spares the numbers a needless
  // rounding. The same goes for a stored symbol that names no known unit, as there is nothing to
  // convert from.
  if (from && from != to) {
    if (tolerances) tolerances = SpreadInUnit(*tolerances, *from, *to);
    if (precisions) precisions = SpreadInUnit(*precisions, *from, *to);
    // SpreadInUnit gives nothing on overflow, so a pair that was there and is now missing means
    // the new unit cannot hold it. A pair that was absent from the start is absent on both sides
    // and passes.
    const bool fits = tolerances.has_value() == _state.tolerances.has_value() &&
                      precisions.has_value() == _state.precisions.has_value();
    if (!fits) return Recorded("SetDisplayUnitSymbol", {text}, E_INVALIDARG);
  }
  _state.displayUnit = text;
  _state.tolerances = tolerances;
  _state.precisions = precisions;
  return Recorded("SetDisplayUnitSymbol", {text}, S_OK);
}

HRESULT ModelParameter::SetLimits(double min, int minMode, double max, int maxMode) {
  NoteChange();
  HRESULT result = E_INVALIDARG;
  // The four arguments are judged together and stored together, so a refused call leaves both old
  // limits. The record shows the requested numbers either way.
  if (QORPLMParameterPrivateServices::IsRangeConsistent(min, minMode, max, maxMode)) {
    _state.min = {min, minMode};
    _state.max = {max, maxMode};
    result = S_OK;
  }
  return Recorded("SetLimits",
                  {NumberArgument(min), std::to_string(minMode), NumberArgument(max), std::to_string(maxMode)}, result);
}

// The common end of the value writers and of recomputes: checks the value against the type's kind
// and then stores it. It neither notes nor records, which its callers do around it. Limits and
// authorized values are not consulted, so a value outside them is stored.
HRESULT ModelParameter::StoreValue(StoredValue value) {
  if (!FitsKind(value, _typeNode->Kind())) {
    // Tells the two refusals apart. For an Integer type, 2.5 is a double of the wrong value and
    // gives E_INVALIDARG, while a flag gives E_FAIL. A double for a Boolean or string type gives
    // E_FAIL too.
    bool numericType = _typeNode->Kind() == ValueKind::Integer || _typeNode->Kind() == ValueKind::Real ||
                       _typeNode->Kind() == ValueKind::Magnitude;
    // A number the type could hold but for its value is a bad argument; any other mismatch is a
    // writer that does not apply to this type.
    return numericType && std::holds_alternative<double>(value) ? E_INVALIDARG : E_FAIL;
  }
  // Integer types keep their value as a double, passed through IntegerOf first. This comes after
  // FitsKind, so a number refused there is never converted.
  if (double* number = std::get_if<double>(&value); number && _typeNode->Kind() == ValueKind::Integer) {
    *number = IntegerOf(*number);
  }
  _state.value = std::move(value);
  return S_OK;
}

HRESULT ModelParameter::SetBooleanValue(bool value) {
  NoteChange();
  return Recorded("SetBooleanValue", {FlagArgument(value)}, StoreValue(value));
}

HRESULT ModelParameter::SetStringValue(const QORUnicodeString& value) {
  NoteChange();
  return Recorded("SetStringValue", {value.Utf8()}, StoreValue(value.Utf8()));
}

HRESULT ModelParameter::SetRealValue(double value) {
  NoteChange();
  return Recorded("SetRealValue", {NumberArgument(value)}, StoreValue(value));
}

HRESULT ModelParameter::SetIntegerValue(int value) {
  NoteChange();
  // A double holds every int exactly, so the widening loses nothing. It also lets this writer
  // serve Real and Magnitude types.
  return Recorded("SetIntegerValue", {std::to_string(value)}, StoreValue(static_cast<double>(value)));
}

HRESULT ModelParameter::SetValueFromText(const QORUnicodeString& text) {
  NoteChange();
  // Text that cannot be read never reaches StoreValue, which is how the old value survives. The
  // record keeps the text as the caller gave it, not the value read from it.
  std::optional<StoredValue> value = ReadValueText(text.Utf8(), Rule());
  HRESULT result = value ? StoreValue(std::move(*value)) : E_INVALIDARG;
  return Recorded("SetValueFromText", {text.Utf8()}, result);
}

HRESULT ModelParameter::RemoveValue() {
  NoteChange();
  // Clears the value alone; the formula, limits and lists stay.
  _state.value.reset();
  return Recorded("RemoveValue", {}, S_OK);
}

namespace {

/// A list's item texts, read once for both the record of the write and the values written.
struct ItemTexts {
  /// One per item, as the record shows them: "" for an item without a text.
  std::vector<std::string> texts;
  /// False when an item could not be had or gave no text: the list cannot be read.
  bool complete = true;
};

// Expects a list that is not null, which WriteList has checked. The program's own list class gives
// its texts in one call; any other is read item by item through the interface.
ItemTexts ReadItemTexts(const QORIList_var& list) {
  ItemTexts read;
  if (const auto* own = dynamic_cast<const KnowledgeList*>(list.get())) {
    read.complete = own->AppendTexts(read.texts);
    return read;
  }
  const int size = list->Size();
  // A negative size would turn into a huge count in the cast, hence the floor at 0; the loop below
  // then does not run.
  read.texts.reserve(static_cast<std::size_t>(std::max(size, 0)));
  // Positions in a list start at 1, so the last one is `size` itself.
  for (int position = 1; position <= size; ++position) {
    QORIValue_var item;
    QORUnicodeString text;
    // Success alone is not enough: the item must also be non-null, since its text is read next.
    const bool found = SUCCEEDED(list->GetItem(position, item)) && item;
    // A bad item marks the list as unreadable but does not end the loop, so the record still has
    // one text for each position.
    if (!found || FAILED(item->GetText(text))) read.complete = false;
    read.texts.push_back(text.Utf8());
  }
  return read;
}

} // namespace

HRESULT ModelParameter::ReadItems(const std::vector<std::string>& texts, StoredList& target) {
  // Values gather in a local vector, and `target` is touched after the last one is accepted. If
  // the second of three texts is unreadable, the first value is dropped with the vector and the
  // old list stays.
  std::vector<StoredValue> values;
  values.reserve(texts.size());
  for (const std::string& text : texts) {
    std::optional<StoredValue> value = ReadValueText(text, Rule());
    // The kind is checked here because list items do not pass through StoreValue.
    if (!value || !FitsKind(*value, _typeNode->Kind())) return E_INVALIDARG;
    values.push_back(std::move(*value));
  }
  if (values.empty()) {
    // An empty list is stored as no list, so the matching reader then fails instead of handing out
    // an empty one.
    target.reset();
  } else {
    target = std::move(values);
  }
  return S_OK;
}

// `target` is the member of _state to replace, so the caller must have noted the change already. A
// null list is recorded without arguments, as there are no texts to show.
HRESULT ModelParameter::WriteList(const char* operation, const QORIList_var& list, StoredList& target) {
  if (!list) return Recorded(operation, {}, E_INVALIDARG);
  ItemTexts read = ReadItemTexts(list);
  // Must come before the return: the texts are moved into the record there, and reading them
  // afterwards would find them gone.
  const HRESULT result = read.complete ? ReadItems(read.texts, target) : E_INVALIDARG;
  return Recorded(operation, std::move(read.texts), result);
}

HRESULT ModelParameter::SetMultipleValues(const QORIList_var& list) {
  NoteChange();
  return WriteList("SetMultipleValues", list, _state.multiple);
}

HRESULT ModelParameter::SetAuthorizedValues(const QORIList_var& list) {
  NoteChange();
  return WriteList("SetAuthorizedValues", list, _state.authorized);
}

// Updates one bound and keeps the other, with no check that the minimum is below the maximum. The
// flag covers both: after a minimum of -0.1 with percent false, a maximum of 5 with percent true
// leaves -0.1 and 5, both now percentages.
HRESULT ModelParameter::StoreSpread(std::optional<SpreadState>& spread, Bound bound, double value, bool percent) {
  // Refused before the pair is touched, so a bad number does not create a pair where there was
  // none.
  if (!std::isfinite(value)) return E_INVALIDARG;
  SpreadState updated = spread.value_or(SpreadState{});
  (bound == Bound::Min ? updated.min : updated.max) = value;
  updated.percent = percent;
  spread = updated;
  return S_OK;
}

HRESULT ModelParameter::SetToleranceMin(double value, bool percent) {
  NoteChange();
  return Recorded("SetToleranceMin", {NumberArgument(value), FlagArgument(percent)},
                  StoreSpread(_state.tolerances, Bound::Min, value, percent));
}

HRESULT ModelParameter::SetToleranceMax(double value, bool percent) {
  NoteChange();
  return Recorded("SetToleranceMax", {NumberArgument(value), FlagArgument(percent)},
                  StoreSpread(_state.tolerances, Bound::Max, value, percent));
}

HRESULT ModelParameter::RemoveTolerances() {
  NoteChange();
  // Drops both bounds and the percent flag, so the next bound set starts from a default pair and
  // not from the old numbers.
  _state.tolerances.reset();
  return Recorded("RemoveTolerances", {}, S_OK);
}

// Works as the tolerance writers do, on a pair of its own: the percent flag of the precisions is
// separate from that of the tolerances.
HRESULT ModelParameter::SetPrecisionMin(double value, bool percent) {
  NoteChange();
  return Recorded("SetPrecisionMin", {NumberArgument(value), FlagArgument(percent)},
                  StoreSpread(_state.precisions, Bound::Min, value, percent));
}

HRESULT ModelParameter::SetPrecisionMax(double value, bool percent) {
  NoteChange();
  return Recorded("SetPrecisionMax", {NumberArgument(value), FlagArgument(percent)},
                  StoreSpread(_state.precisions, Bound::Max, value, percent));
}

HRESULT ModelParameter::RemovePrecisions() {
  NoteChange();
  // Leaves no pair, so GetPrecisions fails from here on until a bound is set again.
  _state.precisions.reset();
  return Recorded("RemovePrecisions", {}, S_OK);
}

} // namespace qor
