// The parameter edit command: its graph, its frame, the checks of the entries and their writing.
#include "QORPLMParmEditCmd.h"

#include "QORPLMParmEditPanel.h"
#include "QORPLMParmNumberTexts.h"
#include "QORPLMParmStoredFields.h"
#include "ZundrelEntryPoints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numbers>
#include <optional>

namespace {

constexpr const char* kLimitCatalog = "KAXParameterPLMNewTabPage";
constexpr const char* kPanelCatalog = "QORPLMParmEditPanel";
/// BooleanCombo shows the true line, then the false line.
constexpr int kFalseLine = 1;

void Warn(const char* catalog, const char* key) {
  QORShowWarning(QORMsgCatalog::BuildMessage(catalog, key, nullptr, 0, QORUnicodeString(), nullptr), "warning",
                 "Warning");
}

bool IsTextual(const QORIType_var& type) {
  return QORPLMParameterPrivateServices::IsaKindOf(type, "String") ||
         QORPLMParameterPrivateServices::IsaKindOf(type, "Boolean");
}

using NumberField = QORPLMParmEditPanel::NumberField;
constexpr NumberField NumberFields[] = {NumberField::Value,        NumberField::MinimalValue, NumberField::MaximalValue,
                                        NumberField::ToleranceMin, NumberField::ToleranceMax, NumberField::PrecisionMin,
                                        NumberField::PrecisionMax};

/// What OK reads from the panel, each entry once, before anything is converted.
struct PanelEntries {
  QORUnicodeString title;
  QORUnicodeString role;
  QORUnicodeString description;
  bool hasValue = false;
  QORUnicodeString valueText;
  QORUnicodeString minimalText;
  QORUnicodeString maximalText;
  QORUnicodeString toleranceMinText;
  QORUnicodeString toleranceMaxText;
  QORUnicodeString precisionMinText;
  QORUnicodeString precisionMaxText;
  bool tolerancePercent = false;
  bool precisionPercent = false;
  LimitMode minimalLimitMode = LimitMode::None;
  LimitMode maximalLimitMode = LimitMode::None;
  QORIList_var authorizedValues;
  QORIList_var multipleValues;
  int selectedAuthorizedLine = -1;
  int selectedBooleanLine = -1;
  /// The display unit's symbol; empty without a magnitude.
  QORUnicodeString unitSymbol;
  /// The stored numbers behind the number texts the panel still shows as it made them, by
  /// NumberField: those are written as they are, never read back from their rounded texts.
  std::array<std::optional<double>, std::size(NumberFields)> kept;

  const std::optional<double>& Kept(NumberField field) const { return kept[static_cast<std::size_t>(field)]; }
};

/// The seven number entries as IsNumerical reads them (MKS units when a unit is given).
struct EntryNumbers {
  double value = 0.0;
  double minimal = 0.0;
  double maximal = 0.0;
  double toleranceMin = 0.0;
  double toleranceMax = 0.0;
  double precisionMin = 0.0;
  double precisionMax = 0.0;
};

PanelEntries ReadPanelEntries(QORPLMParmEditPanel& panel) {
  PanelEntries entries;
  entries.title = panel.GetPlmParamTitleEditor();
  entries.role = panel.GetPlmParamRoleEditor();
  entries.description = panel.GetPlmParamDescriptionEditor();
  entries.hasValue = panel.GetHasValue();
  entries.valueText = panel.GetPlmParamValueEditor();
  entries.minimalText = panel.GetPlmParamMinimalValueEditor();
  entries.maximalText = panel.GetPlmParamMaximalValueEditor();
  entries.toleranceMinText = panel.GetPlmParamToleranceMinEditor();
  entries.toleranceMaxText = panel.GetPlmParamToleranceMaxEditor();
  entries.precisionMinText = panel.GetPlmParamPrecisionMinEditor();
  entries.precisionMaxText = panel.GetPlmParamPrecisionMaxEditor();
  entries.tolerancePercent = panel.IsTolerancePercent();
  entries.precisionPercent = panel.IsPrecisionPercent();
  entries.minimalLimitMode = panel.GetMinimalLimitMode();
  entries.maximalLimitMode = panel.GetMaximalLimitMode();
  entries.authorizedValues = QORIList_var(panel.GetAuthValueList());
  entries.multipleValues = QORIList_var(panel.GetMultiValueList());
  entries.selectedAuthorizedLine = panel.GetSelectedAuthValueIndex();
  entries.selectedBooleanLine = panel.GetSelectedBooleanIndex();
  for (NumberField field : NumberFields) {
    double number = 0.0;
    if (panel.GetKeptNumber(field, number)) entries.kept[static_cast<std::size_t>(field)] = number;
  }
  return entries;
}

/// The magnitude of the dictionary type named like `type` without "Parameter", or null.
QORICkeMagnitude_var MagnitudeOf(const QORIType_var& type) {
  QORUnicodeString name = type->GetName();
  if (name.ReplaceSubString("Parameter", "") == -1) return nullptr;
  QORIParmDictionary_var dictionary = QORCkeGlobalFunctions::GetParmDictionary();
  if (!dictionary) return nullptr;
  return QORICkeMagnitude_var(dictionary->FindTypeByName(name.ConvertToChar()));
}

void ExtendWithUnit(QORUnicodeString& text, const QORUnicodeString& unitSymbol) {
  text = QORCkeValueServices::AddUnitExtension(text, unitSymbol);
}

/// Makes the number texts speak the display unit, so that IsNumerical reads them in MKS units.
/// Percentages stay bare.
void ExtendEntriesWithUnit(PanelEntries& entries) {
  const QORUnicodeString& symbol = entries.unitSymbol;
  ExtendWithUnit(entries.valueText, symbol);
  ExtendWithUnit(entries.minimalText, symbol);
  ExtendWithUnit(entries.maximalText, symbol);
  if (!entries.tolerancePercent) {
    ExtendWithUnit(entries.toleranceMinText, symbol);
    ExtendWithUnit(entries.toleranceMaxText, symbol);
  }
  if (!entries.precisionPercent) {
    ExtendWithUnit(entries.precisionMinText, symbol);
    ExtendWithUnit(entries.precisionMaxText, symbol);
  }
}

/// The number IsNumerical delivers for `text`: 0.0 for a text it cannot read.
double NumberOf(const QORUnicodeString& text) {
  double number = 0.0;
  QORCkeValueServices::IsNumerical(text, number);
  return number;
}

/// The number of a value or limit text: the kept one, or what IsNumerical reads from the text.
double QuantityOf(const PanelEntries& entries, NumberField field, const QORUnicodeString& text) {
  const std::optional<double>& kept = entries.Kept(field);
  return kept ? *kept : NumberOf(text);
}

/// The number of a tolerance or precision text as the checks compare it: an absolute one of a
/// magnitude in MKS units, read as the same number typed in the display unit would be.
double SpreadOf(const PanelEntries& entries, NumberField field, const QORUnicodeString& text, bool percent,
                bool hasMagnitude) {
  const std::optional<double>& kept = entries.Kept(field);
  if (!kept) return NumberOf(text);
  if (percent || !hasMagnitude) return *kept;
  return NumberOf(QORCkeValueServices::AddUnitExtension(QORPLMParmNumberTexts::Exact(*kept), entries.unitSymbol));
}

EntryNumbers ConvertEntries(const PanelEntries& entries, bool hasMagnitude) {
  EntryNumbers numbers;
  numbers.value = QuantityOf(entries, NumberField::Value, entries.valueText);
  numbers.minimal = QuantityOf(entries, NumberField::MinimalValue, entries.minimalText);
  numbers.maximal = QuantityOf(entries, NumberField::MaximalValue, entries.maximalText);
  const bool tolerance = entries.tolerancePercent;
  const bool precision = entries.precisionPercent;
  numbers.toleranceMin =
      SpreadOf(entries, NumberField::ToleranceMin, entries.toleranceMinText, tolerance, hasMagnitude);
  numbers.toleranceMax =
      SpreadOf(entries, NumberField::ToleranceMax, entries.toleranceMaxText, tolerance, hasMagnitude);
  numbers.precisionMin =
      SpreadOf(entries, NumberField::PrecisionMin, entries.precisionMinText, precision, hasMagnitude);
  numbers.precisionMax =
      SpreadOf(entries, NumberField::PrecisionMax, entries.precisionMaxText, precision, hasMagnitude);
  return numbers;
}

QORUnicodeString ItemText(QORIList& list, int position) {
  QORIValue_var item;
  list.GetItem(position, item);
  QORUnicodeString text;
  item->GetText(text);
  return text;
}

/// The items of `list` as numbers, each text read in the display unit when there is one.
QORRawColldouble ListNumbers(QORIList_var& list, const QORUnicodeString& unitSymbol) {
  QORRawColldouble numbers;
  const int size = list->Size();
  for (int position = 1; position <= size; ++position) {
    QORUnicodeString text = ItemText(*list, position);
    if (!unitSymbol.IsEmpty()) ExtendWithUnit(text, unitSymbol);
    numbers.Append(NumberOf(text));
  }
  return numbers;
}

/// The lowest and highest of a list's numbers; both 0 when the list is not looked at for the mode.
struct Bounds {
  double lowest = 0.0;
  double highest = 0.0;
};

/// The bounds of a list that has numbers, found in one pass: only they are compared with limits.
Bounds ListBounds(const QORRawColldouble& numbers) {
  Bounds bounds{numbers[1], numbers[1]};
  for (int position = 2; position <= numbers.Size(); ++position) {
    bounds.lowest = std::min(bounds.lowest, numbers[position]);
    bounds.highest = std::max(bounds.highest, numbers[position]);
  }
  return bounds;
}

/// A limit's mode decides whether a number equal to the limit passes.
bool IsLimit(LimitMode mode) {
  return mode != LimitMode::None;
}

bool ViolatesLowerLimit(double number, double limit, LimitMode mode) {
  return mode == LimitMode::Included ? limit > number : limit >= number;
}

bool ViolatesUpperLimit(double number, double limit, LimitMode mode) {
  return mode == LimitMode::Included ? number > limit : number >= limit;
}

/// The limits as typed, with the modes as the parameter model numbers them.
QORPLMParmStoredFields::Limits EnteredLimits(const PanelEntries& entries, const EntryNumbers& numbers) {
  return {numbers.minimal, LimitModeNumber(entries.minimalLimitMode), numbers.maximal,
          LimitModeNumber(entries.maximalLimitMode)};
}

/// A new volatile value holding `text`, appended to `list`.
void AppendVolatileValue(QORIVolatileFactory& factory, QORIList& list, const QORUnicodeString& name,
                         const QORUnicodeString& text) {
  QORIValue_var value(factory.CreateString(name, text));
  list.AddValue(0, value);
}

/// A list entry's number, when the panel kept one for it.
using KeptEntryReader = bool (QORPLMParmEditPanel::*)(int position, double& number) const;

/// The text OK writes for entry `position` of a panel list, shown as `texts` has it: its kept
/// number, written so that it reads back exactly, or the entry as the user typed it, in the
/// display unit.
QORUnicodeString WrittenEntryText(const QORListValQORUnicodeString& texts, int position,
                                  const QORPLMParmEditPanel& panel, KeptEntryReader keptEntry,
                                  const PanelEntries& entries, const QORPLMParmNumberTexts::InUnit* exact) {
  // Extended as it is copied: a list of many entries copies each text once.
  QORUnicodeString text = entries.unitSymbol.IsEmpty()
                              ? texts[position]
                              : QORCkeValueServices::AddUnitExtension(texts[position], entries.unitSymbol);
  double kept = 0.0;
  // The shown entry in the display unit, as for a typed one, whenever it reads back exactly.
  if (!(panel.*keptEntry)(position, kept) || QORPLMParmNumberTexts::ReadsBackAs(text, kept)) return text;
  if (exact) return exact->Exact(kept, text);
  return QORPLMParmNumberTexts::Exact(kept);
}

/// The multiple values as the parameter is to get them: each text in the display unit.
void RebuildMultipleValues(QORIVolatileFactory& factory, QORIList& rebuilt, const PanelEntries& entries,
                           const QORPLMParmEditPanel& panel, const QORPLMParmNumberTexts::InUnit* exact, int size) {
  const QORUnicodeString name("MulVal");
  for (int position = 1; position <= size; ++position) {
    const QORUnicodeString text = WrittenEntryText(panel.GetMultiValueTexts(), position, panel,
                                                   &QORPLMParmEditPanel::GetKeptMultipleValue, entries, exact);
    AppendVolatileValue(factory, rebuilt, name, text);
  }
}

/// The scale applied to the selected authorized value's MKS number for length and angle types.
double AuthorizedValueScale(const QORIType_var& type) {
  if (QORPLMParameterPrivateServices::IsaKindOf(type, "length")) return 1000.0;
  if (QORPLMParameterPrivateServices::IsaKindOf(type, "angle")) return 180.0 / std::numbers::pi;
  return 1.0;
}

/// The value and value text that the parameter is to get in value mode 1.
struct SingleValue {
  double value = 0.0;
  QORUnicodeString text;
};

/// The stored value as OK writes it back: its number, and a text that reads back to it exactly.
SingleValue StoredSingleValue(QORIValue& stored, bool textual, const QORPLMParmNumberTexts::InUnit* exact) {
  SingleValue single;
  single.value = stored.ValueAsReal();
  if (textual)
    single.text = stored.ValueAsText();
  else
    single.text = exact ? exact->Exact(single.value) : QORPLMParmNumberTexts::Exact(single.value);
  return single;
}

/// A textual type takes the selected authorized value's text as it stands.
void ChooseTextualAuthorizedValue(SingleValue& single, const PanelEntries& entries, int size) {
  const int selected = entries.selectedAuthorizedLine + 1;
  if (selected >= 1 && selected <= size) single.text = ItemText(*entries.authorizedValues, selected);
}

/// Another type gets its authorized values rebuilt in the display unit; the selected one becomes
/// the value.
void RebuildAuthorizedValues(QORIVolatileFactory& factory, QORIList& rebuilt, SingleValue& single,
                             const PanelEntries& entries, const QORPLMParmEditPanel& panel,
                             const QORPLMParmNumberTexts::InUnit* exact, const QORIType_var& type, int size) {
  const QORUnicodeString name("AuthVal");
  for (int position = 1; position <= size; ++position) {
    const QORUnicodeString text = WrittenEntryText(panel.GetAuthValueTexts(), position, panel,
                                                   &QORPLMParmEditPanel::GetKeptAuthorizedValue, entries, exact);
    if (position == entries.selectedAuthorizedLine + 1) {
      single.text = text;
      single.value = NumberOf(text) * AuthorizedValueScale(type);
    }
    AppendVolatileValue(factory, rebuilt, name, text);
  }
}

/// SetIntegerValue takes an int: a value beyond its range would be written as another number.
bool FitsInteger(double value) {
  const double truncated = std::trunc(value);
  return truncated >= -2147483648.0 && truncated <= 2147483647.0;
}

/// The integer value that OK would write does not fit, and is refused like a failed check.
bool IsUnwritableInteger(const PanelEntries& entries, const QORIType_var& type, ValueMode valueMode,
                         const SingleValue& single) {
  if (!entries.hasValue || valueMode != ValueMode::Single || IsTextual(type)) return false;
  if (!QORPLMParameterPrivateServices::IsaKindOf(type, "Integer")) return false;
  return !FitsInteger(single.value);
}

/// The value text of a magnitude that OK would write reads as no number (typed beyond what its
/// unit can hold, and never finished): its writer would fail, so it is refused like a failed check.
bool IsUnreadableValue(const PanelEntries& entries, const QORIType_var& type, bool hasMagnitude, ValueMode valueMode,
                       const SingleValue& single) {
  if (!entries.hasValue || valueMode != ValueMode::Single || !hasMagnitude || IsTextual(type)) return false;
  double number = 0.0;
  return !QORCkeValueServices::IsNumerical(single.text, number);
}

/// A Boolean's list as the user edited it holds an entry that is none of the locale's literals:
/// its writer would refuse the list, so OK refuses it first rather than drop it.
bool IsUnwritableBooleanList(const PanelEntries& entries, const QORIType_var& type, ValueMode valueMode,
                             const QORPLMParmEditPanel& panel, const QORPLMParmStoredFields& stored) {
  if (!entries.hasValue || !QORPLMParameterPrivateServices::IsaKindOf(type, "Boolean")) return false;
  const bool single = valueMode == ValueMode::Single;
  if (!stored.WritesEntry(single ? StoredField::AuthorizedValues : StoredField::MultipleValues)) return false;
  const QORListValQORUnicodeString& texts = single ? panel.GetAuthValueTexts() : panel.GetMultiValueTexts();
  const QORICkeType_var checked(type);
  for (int position = 1; position <= texts.Size(); ++position) {
    if (!QORPLMParameterPrivateServices::TypeIsCompliant(checked, texts[position])) return true;
  }
  return false;
}

/// The factory of the empty list that resets the parameter's lists: obtained once and kept.
const QORIVolatileFactory_var& ResetListFactory() {
  static const QORIVolatileFactory_var factory = QORCkeGlobalFunctions::GetVolatileFactory();
  return factory;
}

/// Removes the parameter's authorized values, or its multiple values when that is refused; a list
/// that OK keeps is written back as stored instead.
void ResetValueLists(QORIPLMParameter& parameter, const QORPLMParmStoredFields& stored, bool numbers) {
  const QORIVolatileFactory_var& factory = ResetListFactory();
  if (!factory) return;
  QORIList_var emptyList(factory->CreateList(""));
  if (!emptyList) return;
  if (FAILED(parameter.SetAuthorizedValues(stored.ListToWrite(StoredField::AuthorizedValues, emptyList, numbers)))) {
    parameter.SetMultipleValues(stored.ListToWrite(StoredField::MultipleValues, emptyList, numbers));
  }
}

// Authorized values the user deleted before taking the value away are no part of these writes:
// they are written where the user changed them, so that they do not stay behind, unseen.
void WriteWithoutValue(QORIPLMParameter& parameter, const PanelEntries& entries, const EntryNumbers& numbers,
                       ValueMode valueMode, const QORIList_var& authorized, const QORPLMParmStoredFields& stored) {
  if (stored.RemovesValue()) parameter.RemoveValue();
  stored.WriteLimits(EnteredLimits(entries, numbers));
  if (valueMode == ValueMode::Single && stored.WritesEntry(StoredField::AuthorizedValues)) {
    parameter.SetAuthorizedValues(authorized);
  }
}

// Limits and lists are no part of a Boolean's writes: each is written where the user changed it,
// so that OK never reports success for an edit it dropped.
void WriteBooleanValue(QORIPLMParameter& parameter, const PanelEntries& entries, const EntryNumbers& numbers,
                       ValueMode valueMode, const QORPLMParmStoredFields& stored) {
  // The chosen line decides, not a comparison of the locale's literals: where both literals
  // read the same (a catalog without them), false must still be written as false. The line shows
  // the stored value until the user chooses; without one (multiple values) nothing is set.
  if (stored.WritesEntry(StoredField::Value) || stored.StoredValue()) {
    parameter.SetBooleanValue(entries.selectedBooleanLine != kFalseLine);
  }
  if (stored.WritesEntry(StoredField::Limits)) stored.WriteLimits(EnteredLimits(entries, numbers));
  if (valueMode == ValueMode::Single && stored.WritesEntry(StoredField::AuthorizedValues)) {
    parameter.SetAuthorizedValues(entries.authorizedValues);
  }
  if (valueMode == ValueMode::Multiple && stored.WritesEntry(StoredField::MultipleValues)) {
    parameter.SetMultipleValues(entries.multipleValues);
  }
}

// The limits the panel lets the user edit on a text are written where the user changed them,
// after the value as for numbers.
void WriteTextualValue(QORIPLMParameter& parameter, const PanelEntries& entries, const EntryNumbers& numbers,
                       ValueMode valueMode, const SingleValue& single, const QORPLMParmStoredFields& stored) {
  const bool limits = stored.WritesEntry(StoredField::Limits);
  if (valueMode == ValueMode::Multiple) {
    parameter.SetMultipleValues(stored.ListToWrite(StoredField::MultipleValues, entries.multipleValues, false));
    if (limits) stored.WriteLimits(EnteredLimits(entries, numbers));
    return;
  }
  if (valueMode != ValueMode::Single) return;
  parameter.SetStringValue(single.text);
  if (limits) stored.WriteLimits(EnteredLimits(entries, numbers));
  parameter.SetAuthorizedValues(stored.ListToWrite(StoredField::AuthorizedValues, entries.authorizedValues, false));
}

void WriteSingleValue(QORIPLMParameter& parameter, const QORIType_var& type, bool hasMagnitude,
                      const SingleValue& single) {
  if (QORPLMParameterPrivateServices::IsaKindOf(type, "Integer")) {
    parameter.SetIntegerValue(static_cast<int>(std::trunc(single.value)));
    return;
  }
  if (QORPLMParameterPrivateServices::IsaKindOf(type, "Real") && !hasMagnitude) {
    parameter.SetRealValue(single.value);
    return;
  }
  // The text carries the display unit.
  parameter.SetValueFromText(single.text);
}

/// The lists that a type with a magnitude gets rebuilt in its display unit.
struct RebuiltLists {
  QORIList_var authorized;
  QORIList_var multiple;
};

// The rebuilt lists carry the entries' kept numbers exactly, also for a type without magnitude.
void WriteOtherValue(QORIPLMParameter& parameter, const PanelEntries& entries, const EntryNumbers& numbers,
                     const QORIType_var& type, bool hasMagnitude, ValueMode valueMode, const SingleValue& single,
                     const RebuiltLists& rebuilt, const QORPLMParmStoredFields& stored) {
  parameter.SetLimits(0.0, 0, 0.0, 0);
  if (valueMode == ValueMode::Single) WriteSingleValue(parameter, type, hasMagnitude, single);
  if (FAILED(stored.WriteLimits(EnteredLimits(entries, numbers)))) return;
  if (valueMode == ValueMode::Multiple) {
    parameter.SetMultipleValues(stored.ListToWrite(StoredField::MultipleValues, rebuilt.multiple, true));
  }
  if (valueMode == ValueMode::Single) {
    parameter.SetAuthorizedValues(stored.ListToWrite(StoredField::AuthorizedValues, rebuilt.authorized, true));
  }
}

double InDisplayUnit(double mks, const PanelEntries& entries, const QORICkeMagnitude_var& magnitude) {
  double converted = mks;
  QORCkeValueServices::MKSToUnitGivenBySymbol(mks, entries.unitSymbol, converted, magnitude);
  return converted;
}

/// An absolute tolerance or precision as the parameter keeps it, in its display unit: a kept one is
/// already, a typed one goes back from MKS.
double WrittenSpread(const PanelEntries& entries, NumberField field, double checked, bool percent,
                     const QORICkeMagnitude_var& magnitude) {
  const std::optional<double>& kept = entries.Kept(field);
  if (kept) return *kept;
  if (percent || !magnitude) return checked;
  return InDisplayUnit(checked, entries, magnitude);
}

EntryNumbers WrittenSpreads(const PanelEntries& entries, const EntryNumbers& checked,
                            const QORICkeMagnitude_var& magnitude) {
  EntryNumbers written = checked;
  const bool tolerance = entries.tolerancePercent;
  const bool precision = entries.precisionPercent;
  written.toleranceMin = WrittenSpread(entries, NumberField::ToleranceMin, checked.toleranceMin, tolerance, magnitude);
  written.toleranceMax = WrittenSpread(entries, NumberField::ToleranceMax, checked.toleranceMax, tolerance, magnitude);
  written.precisionMin = WrittenSpread(entries, NumberField::PrecisionMin, checked.precisionMin, precision, magnitude);
  written.precisionMax = WrittenSpread(entries, NumberField::PrecisionMax, checked.precisionMax, precision, magnitude);
  return written;
}

void WriteTolerancesAndPrecisions(const PanelEntries& entries, const EntryNumbers& numbers,
                                  const QORPLMParmStoredFields& stored) {
  stored.WriteSpreads(true, numbers.toleranceMin, numbers.toleranceMax, entries.tolerancePercent);
  stored.WriteSpreads(false, numbers.precisionMin, numbers.precisionMax, entries.precisionPercent);
}

void WriteIdentity(QORIPLMParameter& parameter, const PanelEntries& entries, const QORPLMParmStoredFields& stored) {
  parameter.SetTitle(entries.title);
  parameter.SetRole(entries.role);
  parameter.SetDescription(entries.description);
  parameter.SetDisplayUnitSymbol(stored.UnitToWrite(entries.unitSymbol));
}

} // namespace

QORPLMParmEditCmd::QORPLMParmEditCmd()
    : QORStateCommand("PLMParmEditCmd", 0, 1),
      _cancelNotification(QORHandle<ZundrelCancelNotification>::Adopt(new ZundrelCancelNotification())),
      _okNotification(QORHandle<ZundrelOKNotification>::Adopt(new ZundrelOKNotification())) {}

QORPLMParmEditCmd::QORPLMParmEditCmd(QORIPLMParameter_var parameter, QORIParmPublisher_var /*publisher*/)
    : QORPLMParmEditCmd() {
  _parameter = std::move(parameter);
}

QORPLMParmEditCmd::~QORPLMParmEditCmd() {
  _okNotification = nullptr;
  _cancelNotification = nullptr;
  if (_dialogFrame) {
    _dialogFrame->RequestDelayedDestruction();
    _dialogFrame = nullptr;
  }
  if (_panel) {
    _panel->RequestDelayedDestruction();
    _panel = nullptr;
  }
  if (_errorAgent) {
    QORCommandDeletion(_errorAgent);
    _errorAgent = nullptr;
  }
  if (_endAgent) {
    QORCommandDeletion(_endAgent);
    _endAgent = nullptr;
  }
  _parameter = nullptr;
  _initialState = nullptr;
  _panelState = nullptr;
}

void QORPLMParmEditCmd::BuildGraph() {
  // Both agents are released with QORCommandDeletion by the destructor.
  _errorAgent = new QORDialogAgent("ErrorAgent", 0, 3);
  _endAgent = new QORDialogAgent("TheEndAgent", 0, 3);
  _initialState = GetInitialState("InitialState");
  _panelState = AddDialogState("PanelInitialization");
  _panelState->AddDialogAgent(_errorAgent);
  _panelState->AddDialogAgent(_endAgent);
  AddTransition(_initialState, _panelState, nullptr, Action(&QORPLMParmEditCmd::InitPanel));
  AddTransition(_panelState, nullptr, IsOutputSetCondition(_endAgent), nullptr);
}

QORNotification* QORPLMParmEditCmd::GetOKNotification() const {
  return _okNotification.get();
}

QORNotification* QORPLMParmEditCmd::GetCancelNotification() const {
  return _cancelNotification.get();
}

const char* QORPLMParmEditCmd::GetResourceFilename(int level) const {
  if (level <= 0) return "QORPLMParmEditCmd";
  return QORDialogAgent::GetResourceFilename(level - 1);
}

bool QORPLMParmEditCmd::InitPanel(void* /*data*/) {
  if (_dialogFrame) return false;
  const QORUnicodeString title =
      QORMsgCatalog::BuildMessage(kPanelCatalog, "PanelTitle", nullptr, 0, QORUnicodeString(), nullptr);
  // Frame and panel are released with RequestDelayedDestruction by the destructor. The frame is
  // kept before the panel is built, so that it is released even when the panel cannot load.
  _dialogFrame = new QORVidFraDialog(this, "QORPLMParmEditCmdPanel");
  _panel = new QORPLMParmEditPanel(_dialogFrame, "PLMParmEditPanel", _parameter);
  _dialogFrame->SetStandardButtons(QORButtonOK + QORButtonCancel);
  _dialogFrame->SetDefaultButton(QORButtonOK);
  _dialogFrame->SetEscapeButton(QORButtonCancel);
  _dialogFrame->SetCloseButtonFlag(false);
  // The frame stays open until the command ends, also after an OK whose entries were refused.
  _dialogFrame->SetAutoCloseFlag(false);
  _dialogFrame->SetApplicativeWidget(_panel);
  _dialogFrame->SetTitle(title);
  _dialogFrame->SetCompactFlag(true);
  _dialogFrame->SetVisibleFlag(true);
  AddFrameHandler(QORVidFraDialog::AcceptButtonClicked(), &QORPLMParmEditCmd::OnParamEditPanelOK);
  AddFrameHandler(QORVidFraDialog::RejectButtonClicked(), &QORPLMParmEditCmd::OnParamEditPanelClose);
  return true;
}

void QORPLMParmEditCmd::AddFrameHandler(const QORSYPEvent& event, FrameHandler handler) {
  using Handler = QORSYPWRefMethEventHandler<QORPLMParmEditCmd>;
  // The command answers as a state command, so the handler finds it through that meta-class.
  QORHandle<Handler> created = QORHandle<Handler>::Adopt(new Handler(handler, QORStateCommand::MetaObject()));
  // Weak: an event that comes after the command is gone calls nothing.
  created->SetTarget(this);
  _dialogFrame->AddHandler(event, created.get(), 0);
}

void QORPLMParmEditCmd::OnParamEditPanelClose(QORBaseUnknown* /*sender*/, QORSYPEventArgs* /*args*/) {
  EndWith(_cancelNotification.get());
}

void QORPLMParmEditCmd::EndWith(QORNotification* notification) {
  SendNotification(GetFather(), notification);
  _endAgent->Accept(nullptr, 0);
}

void QORPLMParmEditCmd::OnParamEditPanelOK(QORBaseUnknown* /*sender*/, QORSYPEventArgs* /*args*/) {
  int valueModeNumber = 0;
  _parameter->GetValueMode(valueModeNumber);
  const ValueMode valueMode = ValueModeOf(valueModeNumber);
  QORIType_var type;
  _parameter->GetType(type);
  if (!_panel) return;

  PanelEntries entries = ReadPanelEntries(*_panel);
  const QORPLMParmStoredFields stored(*_parameter, _panel->GetChangedFields());
  const QORICkeMagnitude_var magnitude = MagnitudeOf(type);
  const bool hasMagnitude = static_cast<bool>(magnitude);
  if (hasMagnitude) {
    const QORICkeUnit_var defaultUnit = magnitude->GetDefaultUnit();
    entries.unitSymbol = _panel->GetSelectedUnitSymbol();
    if (defaultUnit) ExtendEntriesWithUnit(entries);
  }
  const EntryNumbers numbers = ConvertEntries(entries, hasMagnitude);
  const int multipleCount = entries.multipleValues->Size();
  const int authorizedCount = entries.authorizedValues->Size();
  const QORIVolatileFactory_var factory = QORCkeGlobalFunctions::GetVolatileFactory();
  RebuiltLists rebuilt;
  rebuilt.authorized = QORIList_var(factory->CreateList("List1"));
  rebuilt.multiple = QORIList_var(factory->CreateList("List2"));

  // The lists are rebuilt before the checks, so that the checks see the numbers OK writes.
  const bool textual = IsTextual(type);
  const std::optional<double>& keptValue = entries.Kept(NumberField::Value);
  std::optional<QORPLMParmNumberTexts::InUnit> exactInUnit;
  if (hasMagnitude) exactInUnit.emplace(entries.unitSymbol, magnitude);
  const QORPLMParmNumberTexts::InUnit* exact = exactInUnit ? &*exactInUnit : nullptr;
  SingleValue single{numbers.value, entries.valueText};
  if (keptValue && exact) single.text = exact->Exact(*keptValue);
  if (valueMode == ValueMode::Multiple && !textual) {
    RebuildMultipleValues(*factory, *rebuilt.multiple, entries, *_panel, exact, multipleCount);
  }
  if (valueMode == ValueMode::Single && textual) ChooseTextualAuthorizedValue(single, entries, authorizedCount);
  if (valueMode == ValueMode::Single && !textual) {
    RebuildAuthorizedValues(*factory, *rebuilt.authorized, single, entries, *_panel, exact, type, authorizedCount);
  }
  // What the user left alone is written back as stored (the panel may show a value differently,
  // as a neighbour's line it is told apart from).
  if (valueMode == ValueMode::Single && !stored.WritesEntry(StoredField::Value) && stored.StoredValue()) {
    single = StoredSingleValue(*stored.StoredValue(), textual, exact);
  }
  QORIList_var& checkedMultiple =
      valueMode == ValueMode::Multiple && !textual ? rebuilt.multiple : entries.multipleValues;
  QORIList_var& checkedAuthorized =
      valueMode == ValueMode::Single && !textual ? rebuilt.authorized : entries.authorizedValues;

  if (FAILED(CheckRanges(numbers.value, numbers.minimal, entries.minimalLimitMode, numbers.maximal,
                         entries.maximalLimitMode, checkedMultiple, checkedAuthorized))) {
    return;
  }
  if (FAILED(CheckTolPrecision(numbers.value, numbers.toleranceMin, numbers.toleranceMax, numbers.precisionMin,
                               numbers.precisionMax))) {
    return;
  }

  if (IsUnwritableInteger(entries, type, valueMode, single) ||
      IsUnreadableValue(entries, type, hasMagnitude, valueMode, single) ||
      IsUnwritableBooleanList(entries, type, valueMode, *_panel, stored)) {
    Warn(kPanelCatalog, "ErrorValueFormat");
    return;
  }
  // A new display unit converts the stored absolute tolerances and precisions into it: one too
  // small to hold them cannot be written.
  if (!stored.SpreadsFitUnit(true, entries.unitSymbol, magnitude)) {
    Warn(kLimitCatalog, "ErrorToleranceFormat");
    return;
  }
  if (!stored.SpreadsFitUnit(false, entries.unitSymbol, magnitude)) {
    Warn(kPanelCatalog, "ErrorPrecisionFormat");
    return;
  }
  const EntryNumbers written = WrittenSpreads(entries, numbers, magnitude);

  QORIPLMParameter& parameter = *_parameter;
  if (!entries.hasValue) {
    WriteWithoutValue(parameter, entries, numbers, valueMode, textual ? entries.authorizedValues : rebuilt.authorized,
                      stored);
  } else if (QORPLMParameterPrivateServices::IsaKindOf(type, "Boolean")) {
    WriteBooleanValue(parameter, entries, numbers, valueMode, stored);
  } else {
    ResetValueLists(parameter, stored, !textual);
    if (textual) WriteTextualValue(parameter, entries, numbers, valueMode, single, stored);
    if (!textual) WriteOtherValue(parameter, entries, numbers, type, hasMagnitude, valueMode, single, rebuilt, stored);
    if (hasMagnitude) parameter.SetDisplayUnitSymbol(stored.UnitToWrite(entries.unitSymbol));
    WriteTolerancesAndPrecisions(entries, written, stored);
  }
  WriteIdentity(parameter, entries, stored);
  EndWith(_okNotification.get());
}

HRESULT QORPLMParmEditCmd::CheckRanges(double value, double minimalValue, LimitMode minimalLimitMode,
                                       double maximalValue, LimitMode maximalLimitMode, QORIList_var& multipleValues,
                                       QORIList_var& authorizedValues) {
  int valueModeNumber = 0;
  _parameter->GetValueMode(valueModeNumber);
  const ValueMode valueMode = ValueModeOf(valueModeNumber);
  QORIType_var type;
  _parameter->GetType(type);
  const QORUnicodeString unitSymbol = _panel ? _panel->GetSelectedUnitSymbol() : QORUnicodeString();
  // Limits that contradict each other cannot be stored, whatever the kind.
  if (!QORPLMParameterPrivateServices::IsRangeConsistent(minimalValue, LimitModeNumber(minimalLimitMode), maximalValue,
                                                         LimitModeNumber(maximalLimitMode))) {
    Warn(kLimitCatalog, "ErrorLimit");
    return E_FAIL;
  }
  // Limits say nothing about a text or a truth value, whose entries read as 0: comparing them
  // would refuse every OK on a textual parameter that carries a limit.
  if (IsTextual(type)) return S_OK;
  if (!_panel || !_panel->GetHasValue()) return S_OK;
  // Without a limit nothing can be out of range: the lists need not be read.
  if (!IsLimit(minimalLimitMode) && !IsLimit(maximalLimitMode)) return S_OK;

  QORRawColldouble authorizedNumbers = ListNumbers(authorizedValues, unitSymbol);
  QORRawColldouble multipleNumbers = ListNumbers(multipleValues, unitSymbol);
  const bool hasAuthorized = authorizedNumbers.Size() > 0;
  const bool hasMultiple = multipleNumbers.Size() > 0;
  // A parameter with neither a single nor multiple values is checked as a multiple-valued one
  // whose bounds are 0.
  Bounds authorized;
  Bounds multiple;
  if (valueMode == ValueMode::Single && hasAuthorized) authorized = ListBounds(authorizedNumbers);
  if (valueMode == ValueMode::Multiple && hasMultiple) multiple = ListBounds(multipleNumbers);

  if (IsLimit(minimalLimitMode)) {
    const auto violates = [&](double number) { return ViolatesLowerLimit(number, minimalValue, minimalLimitMode); };
    if (valueMode == ValueMode::Single && hasAuthorized && violates(authorized.lowest)) {
      Warn(kLimitCatalog, "ErrorAuthLowerLimit");
      return E_FAIL;
    }
    if (valueMode == ValueMode::Single && violates(value)) {
      Warn(kLimitCatalog, "ErrorLowerLimit");
      return E_FAIL;
    }
    if (valueMode != ValueMode::Single && hasMultiple && violates(multiple.lowest)) {
      Warn(kLimitCatalog, "ErrorMultiLowerLimit");
      return E_FAIL;
    }
  }
  if (!IsLimit(maximalLimitMode)) return S_OK;
  const auto violates = [&](double number) { return ViolatesUpperLimit(number, maximalValue, maximalLimitMode); };
  if (valueMode == ValueMode::Single && hasAuthorized && violates(authorized.highest)) {
    Warn(kLimitCatalog, "ErrorAuthUpperLimit");
    return E_FAIL;
  }
  if (valueMode == ValueMode::Single && violates(value)) {
    Warn(kLimitCatalog, "ErrorUpperLimit");
    return E_FAIL;
  }
  if (valueMode != ValueMode::Single && hasMultiple && violates(multiple.highest)) {
    Warn(kLimitCatalog, "ErrorMultiUpperLimit");
    return E_FAIL;
  }
  return S_OK;
}

HRESULT QORPLMParmEditCmd::CheckTolPrecision(double value, double toleranceMin, double toleranceMax,
                                             double precisionMin, double precisionMax) {
  // Only what the user can change is checked: the stored tolerances and precisions of a value that
  // cannot take them here (no single typed value, or a type without them) are written back as
  // they are, as the limits are not compared without a value.
  if (_panel && !_panel->CanEditTolerancesAndPrecisions()) return S_OK;
  const bool tolerancePercent = _panel ? _panel->IsTolerancePercent() : false;
  const bool precisionPercent = _panel ? _panel->IsPrecisionPercent() : false;
  const bool anyTolerance = toleranceMin > 0.0 || toleranceMax > 0.0;
  const bool anyPrecision = precisionMin > 0.0 || precisionMax > 0.0;
  if (!anyTolerance && !anyPrecision) return S_OK;

  // A half-set pair is reported, and the checks go on to report more.
  HRESULT result = S_OK;
  if ((toleranceMin == 0.0 && toleranceMax > 0.0) || (toleranceMax == 0.0 && toleranceMin > 0.0)) {
    Warn(kPanelCatalog, "ErrorTolSet");
    result = E_FAIL;
  }
  if ((precisionMin == 0.0 && precisionMax > 0.0) || (precisionMax == 0.0 && precisionMin > 0.0)) {
    Warn(kPanelCatalog, "ErrorPrecSet");
    result = E_FAIL;
  }
  if (toleranceMin > toleranceMax) {
    Warn(kPanelCatalog, "ErrorTolMinMax");
    return E_FAIL;
  }
  if (anyPrecision) {
    if (precisionMin > precisionMax) {
      Warn(kPanelCatalog, "ErrorPrecMinMax");
      return E_FAIL;
    }
    // Precisions and tolerances are compared as absolute numbers.
    if (tolerancePercent && value != 0.0) {
      toleranceMin *= value / 100.0;
      toleranceMax *= value / 100.0;
    }
    if (precisionPercent && value != 0.0) {
      precisionMin *= value / 100.0;
      precisionMax *= value / 100.0;
    }
    if (precisionMin != 0.0 && toleranceMin != 0.0 && precisionMin > toleranceMin) {
      Warn(kPanelCatalog, "ErrorPrecTolMin");
      return E_FAIL;
    }
    if (precisionMax == 0.0 || toleranceMax == 0.0) return result;
    if (precisionMax > toleranceMax) {
      Warn(kPanelCatalog, "ErrorPrecTolMax");
      return E_FAIL;
    }
  }
  if (tolerancePercent) return result;
  if (toleranceMax > value) {
    Warn(kPanelCatalog, "ErrorTolMaxValue");
    return E_FAIL;
  }
  return result;
}

QORBaseUnknown* fctCreateQORPLMParmEditCmd() {
  return new (std::nothrow) QORPLMParmEditCmd();
}
