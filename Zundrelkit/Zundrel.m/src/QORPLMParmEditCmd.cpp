// The parameter edit command: its graph, its frame, the checks of the entries and their writing.
#include "QORPLMParmEditCmd.h"

#include "QORPLMParmEditPanel.h"
#include "ZundrelEntryPoints.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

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
  int minimalLimitMode = 0;
  int maximalLimitMode = 0;
  QORIList_var authorizedValues;
  QORIList_var multipleValues;
  int selectedAuthorizedLine = -1;
  int selectedBooleanLine = -1;
  /// The display unit's symbol; empty without a magnitude.
  QORUnicodeString unitSymbol;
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

EntryNumbers ConvertEntries(const PanelEntries& entries) {
  EntryNumbers numbers;
  numbers.value = NumberOf(entries.valueText);
  numbers.minimal = NumberOf(entries.minimalText);
  numbers.maximal = NumberOf(entries.maximalText);
  numbers.toleranceMin = NumberOf(entries.toleranceMinText);
  numbers.toleranceMax = NumberOf(entries.toleranceMaxText);
  numbers.precisionMin = NumberOf(entries.precisionMinText);
  numbers.precisionMax = NumberOf(entries.precisionMaxText);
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

/// A limit's mode decides whether a number equal to the limit passes: 1 included, 2 excluded.
/// Any other mode imposes nothing.
bool IsLimitMode(int mode) {
  return mode == 1 || mode == 2;
}

bool ViolatesLowerLimit(double number, double limit, int mode) {
  return mode == 1 ? limit > number : limit >= number;
}

bool ViolatesUpperLimit(double number, double limit, int mode) {
  return mode == 1 ? number > limit : number >= limit;
}

/// A new volatile value holding `text`, appended to `list`.
void AppendVolatileValue(QORIVolatileFactory& factory, QORIList& list, const QORUnicodeString& name,
                         const QORUnicodeString& text) {
  QORIValue_var value(factory.CreateString(name, text));
  list.AddValue(0, value);
}

/// The multiple values as the parameter is to get them: each text in the display unit.
void RebuildMultipleValues(QORIVolatileFactory& factory, QORIList& rebuilt, const PanelEntries& entries, int size) {
  const QORUnicodeString name("MulVal");
  for (int position = 1; position <= size; ++position) {
    QORUnicodeString text = ItemText(*entries.multipleValues, position);
    if (!entries.unitSymbol.IsEmpty()) ExtendWithUnit(text, entries.unitSymbol);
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

/// A textual type takes the selected authorized value's text as it stands.
void ChooseTextualAuthorizedValue(SingleValue& single, const PanelEntries& entries, int size) {
  const int selected = entries.selectedAuthorizedLine + 1;
  if (selected >= 1 && selected <= size) single.text = ItemText(*entries.authorizedValues, selected);
}

/// Another type gets its authorized values rebuilt in the display unit; the selected one becomes
/// the value.
void RebuildAuthorizedValues(QORIVolatileFactory& factory, QORIList& rebuilt, SingleValue& single,
                             const PanelEntries& entries, const QORIType_var& type, int size) {
  const QORUnicodeString name("AuthVal");
  for (int position = 1; position <= size; ++position) {
    QORUnicodeString text = ItemText(*entries.authorizedValues, position);
    if (!entries.unitSymbol.IsEmpty()) ExtendWithUnit(text, entries.unitSymbol);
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
bool IsUnwritableInteger(const PanelEntries& entries, const QORIType_var& type, int valueMode,
                         const SingleValue& single) {
  if (!entries.hasValue || valueMode != 1 || IsTextual(type)) return false;
  if (!QORPLMParameterPrivateServices::IsaKindOf(type, "Integer")) return false;
  return !FitsInteger(single.value);
}

/// The factory of the empty list that resets the parameter's lists: obtained once and kept.
const QORIVolatileFactory_var& ResetListFactory() {
  static const QORIVolatileFactory_var factory = QORCkeGlobalFunctions::GetVolatileFactory();
  return factory;
}

/// Removes the parameter's authorized values, or its multiple values when that is refused.
void ResetValueLists(QORIPLMParameter& parameter) {
  const QORIVolatileFactory_var& factory = ResetListFactory();
  if (!factory) return;
  QORIList_var emptyList(factory->CreateList(""));
  if (!emptyList) return;
  if (FAILED(parameter.SetAuthorizedValues(emptyList))) parameter.SetMultipleValues(emptyList);
}

void WriteWithoutValue(QORIPLMParameter& parameter, const PanelEntries& entries, const EntryNumbers& numbers) {
  parameter.RemoveValue();
  parameter.SetLimits(numbers.minimal, entries.minimalLimitMode, numbers.maximal, entries.maximalLimitMode);
}

void WriteTextualValue(QORIPLMParameter& parameter, const PanelEntries& entries, int valueMode,
                       const SingleValue& single) {
  if (valueMode == 2) {
    parameter.SetMultipleValues(entries.multipleValues);
    return;
  }
  if (valueMode != 1) return;
  parameter.SetStringValue(single.text);
  parameter.SetAuthorizedValues(entries.authorizedValues);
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

void WriteOtherValue(QORIPLMParameter& parameter, const PanelEntries& entries, const EntryNumbers& numbers,
                     const QORIType_var& type, bool hasMagnitude, int valueMode, const SingleValue& single,
                     const RebuiltLists& rebuilt) {
  parameter.SetLimits(0.0, 0, 0.0, 0);
  if (valueMode == 1) WriteSingleValue(parameter, type, hasMagnitude, single);
  if (FAILED(
          parameter.SetLimits(numbers.minimal, entries.minimalLimitMode, numbers.maximal, entries.maximalLimitMode))) {
    return;
  }
  if (valueMode == 2) parameter.SetMultipleValues(hasMagnitude ? rebuilt.multiple : entries.multipleValues);
  if (valueMode == 1) parameter.SetAuthorizedValues(hasMagnitude ? rebuilt.authorized : entries.authorizedValues);
}

double InDisplayUnit(double mks, const PanelEntries& entries, const QORICkeMagnitude_var& magnitude) {
  double converted = mks;
  QORCkeValueServices::MKSToUnitGivenBySymbol(mks, entries.unitSymbol, converted, magnitude);
  return converted;
}

/// Absolute tolerances and precisions go back to the display unit, in which the parameter keeps them.
void WriteDisplayUnit(QORIPLMParameter& parameter, const PanelEntries& entries, EntryNumbers& numbers,
                      const QORICkeMagnitude_var& magnitude) {
  if (!entries.tolerancePercent) {
    numbers.toleranceMin = InDisplayUnit(numbers.toleranceMin, entries, magnitude);
    numbers.toleranceMax = InDisplayUnit(numbers.toleranceMax, entries, magnitude);
  }
  if (!entries.precisionPercent) {
    numbers.precisionMin = InDisplayUnit(numbers.precisionMin, entries, magnitude);
    numbers.precisionMax = InDisplayUnit(numbers.precisionMax, entries, magnitude);
  }
  parameter.SetDisplayUnitSymbol(entries.unitSymbol);
}

/// A pair is written only when both of its numbers are set.
void WriteTolerancesAndPrecisions(QORIPLMParameter& parameter, const PanelEntries& entries,
                                  const EntryNumbers& numbers) {
  parameter.RemoveTolerances();
  if (numbers.toleranceMin != 0.0 && numbers.toleranceMax != 0.0) {
    parameter.SetToleranceMin(numbers.toleranceMin, entries.tolerancePercent);
    parameter.SetToleranceMax(numbers.toleranceMax, entries.tolerancePercent);
  }
  parameter.RemovePrecisions();
  if (numbers.precisionMin != 0.0 && numbers.precisionMax != 0.0) {
    parameter.SetPrecisionMin(numbers.precisionMin, entries.precisionPercent);
    parameter.SetPrecisionMax(numbers.precisionMax, entries.precisionPercent);
  }
}

void WriteIdentity(QORIPLMParameter& parameter, const PanelEntries& entries) {
  parameter.SetTitle(entries.title);
  parameter.SetRole(entries.role);
  parameter.SetDescription(entries.description);
  parameter.SetDisplayUnitSymbol(entries.unitSymbol);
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
  int valueMode = 0;
  _parameter->GetValueMode(valueMode);
  QORIType_var type;
  _parameter->GetType(type);
  if (!_panel) return;

  PanelEntries entries = ReadPanelEntries(*_panel);
  const QORICkeMagnitude_var magnitude = MagnitudeOf(type);
  const bool hasMagnitude = static_cast<bool>(magnitude);
  if (hasMagnitude) {
    const QORICkeUnit_var defaultUnit = magnitude->GetDefaultUnit();
    entries.unitSymbol = _panel->GetSelectedUnitSymbol();
    if (defaultUnit) ExtendEntriesWithUnit(entries);
  }
  EntryNumbers numbers = ConvertEntries(entries);
  const int multipleCount = entries.multipleValues->Size();
  const int authorizedCount = entries.authorizedValues->Size();
  const QORIVolatileFactory_var factory = QORCkeGlobalFunctions::GetVolatileFactory();
  RebuiltLists rebuilt;
  rebuilt.authorized = QORIList_var(factory->CreateList("List1"));
  rebuilt.multiple = QORIList_var(factory->CreateList("List2"));

  if (FAILED(CheckRanges(numbers.value, numbers.minimal, entries.minimalLimitMode, numbers.maximal,
                         entries.maximalLimitMode, entries.multipleValues, entries.authorizedValues))) {
    return;
  }
  if (FAILED(CheckTolPrecision(numbers.value, numbers.toleranceMin, numbers.toleranceMax, numbers.precisionMin,
                               numbers.precisionMax))) {
    return;
  }

  const bool textual = IsTextual(type);
  if (valueMode == 2 && !textual) RebuildMultipleValues(*factory, *rebuilt.multiple, entries, multipleCount);
  SingleValue single{numbers.value, entries.valueText};
  if (valueMode == 1 && textual) ChooseTextualAuthorizedValue(single, entries, authorizedCount);
  if (valueMode == 1 && !textual) {
    RebuildAuthorizedValues(*factory, *rebuilt.authorized, single, entries, type, authorizedCount);
  }
  if (IsUnwritableInteger(entries, type, valueMode, single)) {
    Warn(kPanelCatalog, "ErrorValueFormat");
    return;
  }

  QORIPLMParameter& parameter = *_parameter;
  if (!entries.hasValue) {
    WriteWithoutValue(parameter, entries, numbers);
  } else if (QORPLMParameterPrivateServices::IsaKindOf(type, "Boolean")) {
    // The chosen line decides, not a comparison of the locale's literals: where both literals
    // read the same (a catalog without them), false must still be written as false.
    parameter.SetBooleanValue(entries.selectedBooleanLine != kFalseLine);
  } else {
    ResetValueLists(parameter);
    if (textual) WriteTextualValue(parameter, entries, valueMode, single);
    if (!textual) WriteOtherValue(parameter, entries, numbers, type, hasMagnitude, valueMode, single, rebuilt);
    if (hasMagnitude) WriteDisplayUnit(parameter, entries, numbers, magnitude);
    WriteTolerancesAndPrecisions(parameter, entries, numbers);
  }
  WriteIdentity(parameter, entries);
  EndWith(_okNotification.get());
}

HRESULT QORPLMParmEditCmd::CheckRanges(double value, double minimalValue, int minimalLimitMode, double maximalValue,
                                       int maximalLimitMode, QORIList_var& multipleValues,
                                       QORIList_var& authorizedValues) {
  int valueMode = 0;
  _parameter->GetValueMode(valueMode);
  QORIType_var type;
  _parameter->GetType(type);
  const QORUnicodeString unitSymbol = _panel ? _panel->GetSelectedUnitSymbol() : QORUnicodeString();
  // Limits say nothing about a text or a truth value, whose entries read as 0: checking them
  // would refuse every OK on a textual parameter that carries a limit.
  if (IsTextual(type)) return S_OK;
  if (!QORPLMParameterPrivateServices::IsRangeConsistent(minimalValue, minimalLimitMode, maximalValue,
                                                         maximalLimitMode)) {
    Warn(kLimitCatalog, "ErrorLimit");
    return E_FAIL;
  }
  if (!_panel || !_panel->GetHasValue()) return S_OK;
  // Without a limit nothing can be out of range: the lists need not be read.
  if (!IsLimitMode(minimalLimitMode) && !IsLimitMode(maximalLimitMode)) return S_OK;

  QORRawColldouble authorizedNumbers = ListNumbers(authorizedValues, unitSymbol);
  QORRawColldouble multipleNumbers = ListNumbers(multipleValues, unitSymbol);
  const bool hasAuthorized = authorizedNumbers.Size() > 0;
  const bool hasMultiple = multipleNumbers.Size() > 0;
  // A parameter without value mode 1 or 2 is checked as a multiple-valued one whose bounds are 0.
  Bounds authorized;
  Bounds multiple;
  if (valueMode == 1 && hasAuthorized) authorized = ListBounds(authorizedNumbers);
  if (valueMode == 2 && hasMultiple) multiple = ListBounds(multipleNumbers);

  if (IsLimitMode(minimalLimitMode)) {
    const auto violates = [&](double number) { return ViolatesLowerLimit(number, minimalValue, minimalLimitMode); };
    if (valueMode == 1 && hasAuthorized && violates(authorized.lowest)) {
      Warn(kLimitCatalog, "ErrorAuthLowerLimit");
      return E_FAIL;
    }
    if (valueMode == 1 && violates(value)) {
      Warn(kLimitCatalog, "ErrorLowerLimit");
      return E_FAIL;
    }
    if (valueMode != 1 && hasMultiple && violates(multiple.lowest)) {
      Warn(kLimitCatalog, "ErrorMultiLowerLimit");
      return E_FAIL;
    }
  }
  if (!IsLimitMode(maximalLimitMode)) return S_OK;
  const auto violates = [&](double number) { return ViolatesUpperLimit(number, maximalValue, maximalLimitMode); };
  if (valueMode == 1 && hasAuthorized && violates(authorized.highest)) {
    Warn(kLimitCatalog, "ErrorAuthUpperLimit");
    return E_FAIL;
  }
  if (valueMode == 1 && violates(value)) {
    Warn(kLimitCatalog, "ErrorUpperLimit");
    return E_FAIL;
  }
  if (valueMode != 1 && hasMultiple && violates(multiple.highest)) {
    Warn(kLimitCatalog, "ErrorMultiUpperLimit");
    return E_FAIL;
  }
  return S_OK;
}

HRESULT QORPLMParmEditCmd::CheckTolPrecision(double value, double toleranceMin, double toleranceMax,
                                             double precisionMin, double precisionMax) {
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
