// The edit panel: shows one parameter, keeps its entries while the user edits them, and checks
// single entries as they are typed.
#include "QORPLMParmEditPanel.h"

#include "QORPLMParmNumberTexts.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>

namespace {

constexpr const char* PanelCatalog = "QORPLMParmEditPanel";
constexpr const char* LiteralsCatalog = "LiteralsNLS";
constexpr const char* TabPageCatalog = "KAXParameterPLMNewTabPage";
constexpr const char* StyleName = "QORPLMParmEditPanel.QORSYPStyle";
// The source name StoreText passes to CheckFailure__ when the introspection adapter has an
// unexpected class. No control flow depends on it.
constexpr const char* SetterSource = "Zundrelkit/Zundrel.m/src/QORPLMParmEditPanel";
/// Decimals of a list entry typed for a parameter without magnitude.
constexpr int ListEntryDecimals = 9;
// The states UpdateValueControls takes. No value empties and disables the value, typed lets the
// user write it, chosen takes it from the selected authorized line. The method tests for the first
// two by name and treats whatever remains as chosen, so a new state needs a branch of its own
// there.
constexpr int NoValueState = 0;
constexpr int TypedValueState = 1;
constexpr int ChosenValueState = 2;
/// BooleanCombo shows the true line, then the false line.
constexpr int FalseLine = 1;

// The texts are used for more than display. The Boolean literals read here are compared with
// ValueText, with the stored value and with chosen entries to tell true from false, so those
// places must ask for the same catalog and keys.
QORUnicodeString CatalogText(const char* catalog, const char* key) {
  return QORMsgCatalog::BuildMessage(catalog, key, nullptr, 0, QORUnicodeString(), nullptr);
}

void ShowCatalogWarning(const char* catalog, const char* key) {
  QORShowWarning(CatalogText(catalog, key), "warning", "Warning");
}

// Used for list entries typed without a magnitude. Stored numbers are shown through
// QORPLMParmNumberTexts instead, so a change of format here does not reach them.
QORUnicodeString FormatNumber(double value, int decimals) {
  return QORCkeNumbersDisplay::DoubleToUString(value, decimals, 0, false);
}

/// The number `text` denotes, MKS; false when it denotes none (the number is then 0 and must not
/// be shown or compared as the entry's).
bool ReadNumber(const QORUnicodeString& text, double& value) {
  value = 0.0;
  return QORCkeValueServices::IsNumerical(text, value);
}

/// The same number bit for bit: 0 and -0 are two stored numbers.
bool IsSameNumber(double a, double b) {
  // Comparing with == would take 0.0 and -0.0 as equal although their sign bits differ, and would
  // report a NaN as different from itself, so an untouched field holding one would count as
  // changed. The bit patterns give the right answer in both cases.
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool IsAbove100(const QORUnicodeString& text) {
  // A text that denotes no number is not above 100, so the percent boxes leave it alone. The bound
  // itself is allowed: 100 passes and 100.5 does not.
  double value = 0.0;
  return ReadNumber(text, value) && value > 100.0;
}

// Single controls are used only when the style has them.
void Enable(QORVidWidget* control, bool on) {
  if (control) control->SetEnableFlag(on);
}
void Show(QORVidWidget* control, bool on) {
  if (control) control->SetVisibleFlag(on);
}
void Tick(QORVidCtlButton* box, bool ticked) {
  if (box) box->SetCheckState(ticked ? 1 : 0);
}
bool IsTicked(const QORVidCtlButton* box) {
  // A missing box reads as unticked. Where the two cases must differ, the caller tests the pointer
  // first, as OnLimitEditFinished does with the value box.
  return box && box->GetCheckState() == 1;
}
void AddComboLine(QORVidCtlSimpleCombo& combo, const QORUnicodeString& text) {
  // Made once: a list of many lines adds them one by one.
  static const QORString noResource("");
  combo.SetLine(text, nullptr, -1, 0, noResource, noResource, noResource);
}

template <class... Controls> bool AllPresent(const Controls*... controls) {
  // The group tests are all or nothing: a method that works on several controls asks here once,
  // returns when one is missing, and then uses the pointers without further tests. A control newly
  // used in such a method has to join its AllPresent call.
  return ((controls != nullptr) && ...);
}

/// The named object of the style as a `Control`, or null when it is missing or of another class.
template <class Control> Control* FindControl(const QORVidCtl& panel, const char* name) {
  // The lookup works in two steps, by name and then by class. An object with the right name but
  // another class gives null too, so callers need one null test for both cases. The object stays
  // the property of the style, and the result must not be deleted.
  QORBaseUnknown* object = panel.RetrieveSypNamedObject(name);
  if (!object) return nullptr;
  return QORSysDynamicCast<Control>(Control::MetaObject(), object, Control::ClassName());
}

void SetCatalogLabel(QORVidCtlButton* button, const char* name) {
  // The object's name in the style is also its key in the panel catalog, so renaming a control
  // means renaming its message as well.
  if (button) button->SetLabel(CatalogText(PanelCatalog, name));
}
void SetCatalogText(QORVidGPLabel* label, const char* name) {
  if (label) label->SetText(CatalogText(PanelCatalog, name));
}

/// The keys and catalogs of one of the two spread checks (tolerances, precisions).
struct SpreadCheck {
  // The catalog applies to the format message alone. CheckSpreadText looks up the negative and
  // percent messages in PanelCatalog for both checks, so those two keys must exist there.
  const char* formatCatalog;
  const char* formatKey;
  const char* negativeKey;
  const char* percentKey;
};
constexpr SpreadCheck ToleranceCheck{TabPageCatalog, "ErrorToleranceFormat", "ErrorTolNegative", "ErrorTolPercent"};
constexpr SpreadCheck PrecisionCheck{PanelCatalog, "ErrorPrecisionFormat", "ErrorPrecNegative", "ErrorPrecPercent"};

/// `unit` is the symbol an absolute spread of a magnitude is typed in, empty otherwise: a number
/// that is beyond a double once read in it (1e308 in km) is refused as the value is, rather than
/// read as 0 on OK.
HRESULT CheckSpreadText(const QORUnicodeString& text, bool percent, const QORUnicodeString& unit,
                        const SpreadCheck& keys) {
  double inUnit = 0.0;
  // The text must first be a real number. If a unit is given, the number must also be readable
  // with that unit attached: 1e308 in km would be 1e311 m, beyond the largest double of about
  // 1.8e308, so it is refused although 1e308 alone is a valid double.
  if (!QORCkeValueServices::TypeIsCompliant(QORParmDictionary::RealType(), text) ||
      (!unit.IsEmpty() && !ReadNumber(QORCkeValueServices::AddUnitExtension(text, unit), inUnit))) {
    ShowCatalogWarning(keys.formatCatalog, keys.formatKey);
    return E_FAIL;
  }
  // The sign and the percent bound are tested on the number as typed, without the unit. With
  // percent on, 0 and 100 pass and 150 is refused; with percent off, 150 passes and -1 is still
  // refused. The caller replaces a refused text, since this function only warns.
  double value = 0.0;
  ReadNumber(text, value);
  if (value < 0.0) {
    ShowCatalogWarning(PanelCatalog, keys.negativeKey);
    return E_FAIL;
  }
  if (percent && value > 100.0) {
    ShowCatalogWarning(PanelCatalog, keys.percentKey);
    return E_FAIL;
  }
  return S_OK;
}

/// `value` (MKS) in the unit `symbol` of `magnitude`; `value` itself for an unknown unit.
double InUnit(double value, const QORUnicodeString& symbol, const QORICkeMagnitude_var& magnitude) {
  // The result starts as the input, so a conversion that writes nothing returns the number
  // unchanged. For a length, 0.0254 in MKS with the symbol mm gives 25.4.
  double result = value;
  QORCkeValueServices::MKSToUnitGivenBySymbol(value, symbol, result, magnitude);
  return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction, identity and accessors

QORPLMParmEditPanel::QORPLMParmEditPanel(QORVidWidget* /*parent*/, const QORString& /*name*/,
                                         const QORIPLMParameter_var& parameter)
    : QORVidCtl(), Parameter(parameter) {
  {
    // Both lists must exist before LoadParameter runs and before a handler can be called: the
    // delete handlers ask them for their size without a null test. The inner block lets go of the
    // factory before the style is applied.
    QORIVolatileFactory_var factory = QORCkeGlobalFunctions::GetVolatileFactory();
    MultiValueList = factory->CreateList("List1");
    AuthValueList = factory->CreateList("List2");
  }
  // The order matters. The style supplies the named objects, RetrieveControls looks them up in it,
  // and LoadParameter then sets the states of the controls that were found.
  SetCustomStyle(StyleName, "Default", "");
  RetrieveControls();
  LoadParameter();
}

QORPLMParmEditPanel::~QORPLMParmEditPanel() {
  // The controls belong to the style's widget tree: forget them, never delete them.
  PlmParamTitleEditor = PlmParamRoleEditor = PlmParamNameEditor = PlmParamDescriptionEditor = nullptr;
  PlmParamValueEditor = PlmParamMinimalValueEditor = PlmParamMaximalValueEditor = nullptr;
  PlmParamMultiValueEditor = PlmParamAuthValueEditor = nullptr;
  PlmParamToleranceMinEditor = PlmParamToleranceMaxEditor = nullptr;
  PlmParamPrecisionMinEditor = PlmParamPrecisionMaxEditor = nullptr;
  ValueChkBox = MaximalValueChkBox = MaximalIncludedChkBox = MinimalValueChkBox = MinimalIncludedChkBox = nullptr;
  PlmParamToleranceMinPercentChkBox = PlmParamToleranceMaxPercentChkBox = nullptr;
  PlmParamPrecisionMinPercentChkBox = PlmParamPrecisionMaxPercentChkBox = nullptr;
  MultiValueCheckBox = AuthValueCheckBox = nullptr;
  PlmParamGeneralInfo = PlmParamTitle = PlmParamRole = PlmParamName = PlmParamDescription = nullptr;
  PlmParamValuesAndLimits = PlmParamUnitDisplay = nullptr;
  PlmParamToleranceMin = PlmParamToleranceMax = PlmParamPrecisionMin = PlmParamPrecisionMax = nullptr;
  AddMultiValueBtn = DeleteMultiValueBtn = DeleteAllMultiValueBtn = nullptr;
  AddAuthValueBtn = DeleteAuthValueBtn = DeleteAllAuthValueBtn = nullptr;
  MutliValuesCombo = AuthValuesCombo = BooleanCombo = DisplayUnitCombo = nullptr;
  // The handles go in reverse declaration order; the unit list belongs to the magnitude.
  AuthValueList.reset();
  MultiValueList.reset();
  Magnitude.reset();
  ParameterType.reset();
  Parameter.reset();
}

QORMetaClass* QORPLMParmEditPanel::MetaObject() {
  static QORMetaClass* metaClass = nullptr;
  // The guard is taken before the pointer is tested, so that the test and the creation lie under
  // the same guard. Testing first and guarding later would let two callers both find null and both
  // create the class object.
  QORObjectModelGuard guard;
  if (!metaClass) {
    metaClass = RetrieveMetaObject("QORPLMParmEditPanel", 1, QORVidCtl::MetaObject(), "QORNULL", "Zundrelkit",
                                   sizeof(QORPLMParmEditPanel));
  }
  return metaClass;
}

QORMetaClass* QORPLMParmEditPanel::GetMetaObject() const {
  return MetaObject();
}

const char* QORPLMParmEditPanel::IsA() const {
  return MetaObject()->GetClassName();
}

int QORPLMParmEditPanel::IsAKindOf(const char* name) const {
  return MetaObject()->IsAKindOf(name);
}

const char* QORPLMParmEditPanel::GetResourceFilename(int level) const {
  // Level 0 and below name the panel's own resource. Higher levels go on to QORVidWidget one step
  // lower, so level 2 asks it for level 1. The name returned is not the class name.
  if (level <= 0) return "MOXPPRResPLMParamConfigCtl";
  return QORVidWidget::GetResourceFilename(level - 1);
}

// Without the combo the value is the one the load selected: nothing can choose another.
int QORPLMParmEditPanel::GetSelectedAuthValueIndex() const {
  if (AuthValuesCombo) return AuthValuesCombo->GetSelectedIndex();
  return LoadedAuthValueLine < AuthValueTexts.Size() ? LoadedAuthValueLine : -1;
}

// Without the combo, or with a style that left it unfilled, the value editor shows the Boolean's
// literal, and says which it is.
int QORPLMParmEditPanel::GetSelectedBooleanIndex() const {
  // The answer is a line number in the order FillBooleanCombo uses, 0 for true and 1 for false. An
  // empty or foreign text in a panel without a filled combo gives -1.
  if (BooleanCombo && BooleanCombo->GetLineCount() > 0) return BooleanCombo->GetSelectedIndex();
  if (ValueText == CatalogText(LiteralsCatalog, "true")) return 0;
  if (ValueText == CatalogText(LiteralsCatalog, "false")) return 1;
  return -1;
}

const QORUnicodeString& QORPLMParmEditPanel::GetSelectedUnitSymbol() {
  // This getter also refreshes DisplayUnitSymbol from the combo and returns a reference to that
  // member. A caller that needs the symbol beyond the next call has to copy it, as
  // OnDisplayUnitComboChangeCB does. Without a magnitude the member is emptied.
  if (!HasMagnitude()) {
    DisplayUnitSymbol = QORUnicodeString();
    return DisplayUnitSymbol;
  }
  if (!DisplayUnitCombo || !DisplayUnits) return DisplayUnitSymbol;
  const int line = DisplayUnitCombo->GetSelectedIndex();
  if (line < 0 || line >= DisplayUnits->Size()) return DisplayUnitSymbol;
  QORICkeUnit_var unit((*DisplayUnits)[line + 1]);
  if (unit) DisplayUnitSymbol = unit->GetSymbol();
  return DisplayUnitSymbol;
}

bool QORPLMParmEditPanel::GetKeptNumber(NumberField field, double& number) {
  // Answers the exact number behind a field, so that it need not be read back from a rounded text.
  // False means the text has to be read instead, either because the user typed it or because it no
  // longer says what the kept number says.
  const KeptNumber& kept = KeptNumberOf(field);
  if (!kept.kept) return false;
  const bool spread =
      field != NumberField::Value && field != NumberField::MinimalValue && field != NumberField::MaximalValue;
  // The value and the two limits are kept in MKS. Neither a unit switch nor a percent box alters
  // what they stand for, so the kept number is the answer as it is.
  if (!spread) {
    number = kept.number;
    return true;
  }
  const bool tolerance = field == NumberField::ToleranceMin || field == NumberField::ToleranceMax;
  const bool percent = tolerance ? TolerancePercent : PrecisionPercent;
  // A box ticked or unticked since, or a unit switch while the number was a percentage, leaves
  // the text saying something else than the kept number.
  if (kept.percent != percent) return false;
  // A percentage has no unit, and neither has a spread without a magnitude, so there is nothing to
  // convert.
  if (percent || !HasMagnitude()) {
    number = kept.number;
    return true;
  }
  // Example: 0.5 mm is loaded, the percent box is ticked, the unit is switched to in and the box
  // is unticked. The switch skipped the field because it was a percentage, so its text still reads
  // 0.5 but now means inches. The kept number was shown in mm, which differs from the shown unit,
  // and is refused.
  if (kept.shownUnit != ShownUnitSymbol) return false;
  const QORUnicodeString written = GetSelectedUnitSymbol();
  // A spread is returned in the selected unit, not in MKS: 1 kept in in comes out as 25.4 when mm
  // is selected. If the unit is the one it was stored in, the number is returned without
  // conversion and keeps its bits.
  number = kept.unit == written ? kept.number : InOtherUnit(kept.number, kept.unit, written);
  return true;
}

bool QORPLMParmEditPanel::GetKeptMultipleValue(int position, double& number) const {
  return MultipleValueEntries.GetKeptNumber(position, number);
}

bool QORPLMParmEditPanel::GetKeptAuthorizedValue(int position, double& number) const {
  return AuthorizedValueEntries.GetKeptNumber(position, number);
}

void QORPLMParmEditPanel::RememberLoadedEntries() {
  // Takes the snapshot GetChangedFields compares with. It has to be the last step of loading:
  // filling the texts, modes and lists goes through the same members that user edits change, and
  // whatever is set after the snapshot would count as an edit.
  Loaded.numbers = KeptNumbers;
  for (std::size_t field = 0; field < KeptNumbers.size(); ++field)
    Loaded.texts[field] = FieldText(static_cast<NumberField>(field));
  Loaded.hasValue = HasValue;
  Loaded.booleanLine = GetSelectedBooleanIndex();
  Loaded.minimalMode = MinimalLimitMode;
  Loaded.maximalMode = MaximalLimitMode;
  Loaded.tolerancePercent = TolerancePercent;
  Loaded.precisionPercent = PrecisionPercent;
  Loaded.unitSymbol = GetSelectedUnitSymbol();
  MultipleValueEntries.ForgetEdits();
  AuthorizedValueEntries.ForgetEdits();
}

// A number field is the number it stands for: shown again in another unit it is the same, typed
// over (even with the same digits) it is the user's.
bool QORPLMParmEditPanel::IsNumberFieldChanged(NumberField field) const {
  // The kept numbers and the loaded texts are arrays indexed by the NumberField value, so a new
  // enumerator needs a place in both and a case in FieldText and SetFieldText.
  const auto index = static_cast<std::size_t>(field);
  const KeptNumber& loaded = Loaded.numbers[index];
  const KeptNumber& now = KeptNumbers[index];
  // No number was kept at load, for instance for a string value. The field has then changed if it
  // keeps a number now or if its text differs from the loaded one.
  if (!loaded.kept) return now.kept || FieldText(field) != Loaded.texts[index];
  // Example: 0.0254 loaded as 25.4 mm and switched to in shows 1, but the kept number is still
  // 0.0254 and the field is unchanged. The unit the text is shown in is left out of the comparison
  // for that reason. Typing 25.4 over it drops the kept number, and the field counts as changed.
  return !now.kept || !IsSameNumber(now.number, loaded.number) || now.unit != loaded.unit ||
         now.percent != loaded.percent;
}

ChangedFields QORPLMParmEditPanel::GetChangedFields() {
  // The result starts as all false, and fields of the parameter that are stored together share one
  // mark: an edit of the minimal limit alone marks both limits. The method is not const because
  // asking for the selected unit refreshes DisplayUnitSymbol.
  ChangedFields changed{};
  const auto mark = [&changed](StoredField field, bool on) { changed[static_cast<std::size_t>(field)] = on; };
  // A Boolean keeps no number to compare, so its line is compared with the line selected at load.
  const bool valueChanged = IsBooleanKind() ? GetSelectedBooleanIndex() != Loaded.booleanLine
                                            : IsNumberFieldChanged(NumberField::Value);
  mark(StoredField::Value, HasValue != Loaded.hasValue || valueChanged);
  mark(StoredField::Limits, MinimalLimitMode != Loaded.minimalMode || MaximalLimitMode != Loaded.maximalMode ||
                                IsNumberFieldChanged(NumberField::MinimalValue) ||
                                IsNumberFieldChanged(NumberField::MaximalValue));
  mark(StoredField::Tolerances, TolerancePercent != Loaded.tolerancePercent ||
                                    IsNumberFieldChanged(NumberField::ToleranceMin) ||
                                    IsNumberFieldChanged(NumberField::ToleranceMax));
  mark(StoredField::Precisions, PrecisionPercent != Loaded.precisionPercent ||
                                    IsNumberFieldChanged(NumberField::PrecisionMin) ||
                                    IsNumberFieldChanged(NumberField::PrecisionMax));
  mark(StoredField::AuthorizedValues, AuthorizedValueEntries.IsEdited());
  mark(StoredField::MultipleValues, MultipleValueEntries.IsEdited());
  mark(StoredField::DisplayUnit, GetSelectedUnitSymbol() != Loaded.unitSymbol);
  return changed;
}

bool QORPLMParmEditPanel::CanEditTolerancesAndPrecisions() const {
  if (!TakesTolerancesAndPrecisions()) return false;
  // The value must exist, be single and be typed freely. A value taken from multiple or authorized
  // values has no tolerances or precisions, whatever the editors look like.
  if (!HasValue || ValueMode != ValueMode::Single || AuthValueTexts.Size() > 0) return false;
  const QORVidCtlLineEditor* const editors[] = {PlmParamToleranceMinEditor, PlmParamToleranceMaxEditor,
                                                PlmParamPrecisionMinEditor, PlmParamPrecisionMaxEditor};
  // One enabled editor is enough. For a parameter port whose controls were all switched off this
  // gives false, so the spreads of a read-only panel do not count as editable.
  return std::any_of(std::begin(editors), std::end(editors),
                     [](const QORVidCtlLineEditor* editor) { return editor && editor->GetEnableFlag(); });
}

// ---------------------------------------------------------------------------------------------
// Text properties: every change of a text member is announced, so that its bound editor shows it.

void QORPLMParmEditPanel::StoreText(QORUnicodeString& member, const QORUnicodeString& text, const char* property) {
  // An unchanged text is not announced, so an edit event that brings back the text just shown ends
  // here. It also means that setting the text a member already has does not refresh its editor,
  // which is why several callers call Clear on the editor as well.
  if (text == member) return;
  member = text;
  QORISYPIntrospectable_var introspectable(this);
  // From here on the member already holds the new text. If the panel cannot be introspected or the
  // adapter has another class, the text is stored all the same and just not announced to the bound
  // editor.
  if (!introspectable) return;
  auto* adapter = QORSysDynamicCast<QORSYPIntrospectableAdapter>(
      QORSYPIntrospectableAdapter::MetaObject(), introspectable->GetImpl(1), "QORSYPIntrospectableAdapter");
  if (!adapter) {
    CheckFailure__("Bad Introspectable implementation!", SetterSource, __LINE__);
    return;
  }
  adapter->DispatchModifyProperty(property);
}

// A number text set by any other way than showing a stored number (typed, finished, a default
// text) no longer stands for the number kept beside it.
void QORPLMParmEditPanel::SetPlmParamTitleEditor(const QORUnicodeString& text) {
  StoreText(TitleText, text, "PlmParamTitleEditor");
}
void QORPLMParmEditPanel::SetPlmParamRoleEditor(const QORUnicodeString& text) {
  StoreText(RoleText, text, "PlmParamRoleEditor");
}
void QORPLMParmEditPanel::SetPlmParamNameEditor(const QORUnicodeString& text) {
  StoreText(NameText, text, "PlmParamNameEditor");
}
void QORPLMParmEditPanel::SetPlmParamDescriptionEditor(const QORUnicodeString& text) {
  StoreText(DescriptionText, text, "PlmParamDescriptionEditor");
}
void QORPLMParmEditPanel::SetPlmParamValueEditor(const QORUnicodeString& text) {
  // The flag is dropped before StoreText can return early on an equal text. Typing the same digits
  // again therefore still turns the entry into the user's own. The other number setters do the
  // same, and code that wants to keep a number must store it after calling the setter.
  KeptNumberOf(NumberField::Value).kept = false;
  StoreText(ValueText, text, "PlmParamValueEditor");
}
void QORPLMParmEditPanel::SetPlmParamMinimalValueEditor(const QORUnicodeString& text) {
  KeptNumberOf(NumberField::MinimalValue).kept = false;
  StoreText(MinimalValueText, text, "PlmParamMinimalValueEditor");
}
void QORPLMParmEditPanel::SetPlmParamMaximalValueEditor(const QORUnicodeString& text) {
  KeptNumberOf(NumberField::MaximalValue).kept = false;
  StoreText(MaximalValueText, text, "PlmParamMaximalValueEditor");
}
void QORPLMParmEditPanel::SetPlmParamMultiValueEditor(const QORUnicodeString& text) {
  StoreText(MultiValueText, text, "PlmParamMultiValueEditor");
}
void QORPLMParmEditPanel::SetPlmParamAuthValueEditor(const QORUnicodeString& text) {
  StoreText(AuthValueText, text, "PlmParamAuthValueEditor");
}
void QORPLMParmEditPanel::SetPlmParamToleranceMinEditor(const QORUnicodeString& text) {
  KeptNumberOf(NumberField::ToleranceMin).kept = false;
  StoreText(ToleranceMinText, text, "PlmParamToleranceMinEditor");
}
void QORPLMParmEditPanel::SetPlmParamToleranceMaxEditor(const QORUnicodeString& text) {
  KeptNumberOf(NumberField::ToleranceMax).kept = false;
  StoreText(ToleranceMaxText, text, "PlmParamToleranceMaxEditor");
}
void QORPLMParmEditPanel::SetPlmParamPrecisionMinEditor(const QORUnicodeString& text) {
  KeptNumberOf(NumberField::PrecisionMin).kept = false;
  StoreText(PrecisionMinText, text, "PlmParamPrecisionMinEditor");
}
void QORPLMParmEditPanel::SetPlmParamPrecisionMaxEditor(const QORUnicodeString& text) {
  KeptNumberOf(NumberField::PrecisionMax).kept = false;
  StoreText(PrecisionMaxText, text, "PlmParamPrecisionMaxEditor");
}

// ---------------------------------------------------------------------------------------------
// Kinds and numbers

bool QORPLMParmEditPanel::IsKindOf(const char* typeName) const {
  return QORPLMParameterPrivateServices::IsaKindOf(ParameterType, typeName);
}

bool QORPLMParmEditPanel::IsFormattedString() const {
  QORICkeType_var type(ParameterType);
  return type && type->IsaKindOfName("FormattedStringParameter");
}

QORICkeMagnitude_var QORPLMParmEditPanel::GetMagnitude() const {
  // Magnitude holds whatever type the dictionary found under the parameter's type name, which may
  // be a string or Boolean type. The conversion gives null for a type that is no magnitude, so the
  // result has to be tested unless HasMagnitude was asked before.
  return QORICkeMagnitude_var(Magnitude);
}

bool QORPLMParmEditPanel::TakesTolerancesAndPrecisions() const {
  if (HasMagnitude()) return true;
  // Integers are kept out by name, also where an integer type answers to Real. An integer
  // parameter thus has its tolerance and precision group disabled and left alone.
  return IsKindOf("Real") && !IsKindOf("Integer");
}

std::array<QORVidWidget*, 12> QORPLMParmEditPanel::TolerancePrecisionGroup() const {
  return {PlmParamToleranceMinEditor,
          PlmParamToleranceMaxEditor,
          PlmParamPrecisionMinEditor,
          PlmParamPrecisionMaxEditor,
          PlmParamToleranceMin,
          PlmParamToleranceMax,
          PlmParamPrecisionMin,
          PlmParamPrecisionMax,
          PlmParamToleranceMinPercentChkBox,
          PlmParamToleranceMaxPercentChkBox,
          PlmParamPrecisionMinPercentChkBox,
          PlmParamPrecisionMaxPercentChkBox};
}

bool QORPLMParmEditPanel::IsToleranceGroupComplete() const {
  // Users of the group loop over its twelve controls without null tests, so they have to ask here
  // first. One missing label is enough to make the whole group count as incomplete.
  const auto group = TolerancePrecisionGroup();
  return std::find(group.begin(), group.end(), nullptr) == group.end();
}

QORUnicodeString QORPLMParmEditPanel::TypingUnitSymbol() {
  QORUnicodeString symbol = GetSelectedUnitSymbol();
  if (!symbol.IsEmpty()) return symbol;
  // An empty symbol means the default unit to the conversions: read the text in that unit too.
  QORICkeMagnitude_var magnitude = GetMagnitude();
  if (!magnitude) return symbol;
  QORICkeUnit_var defaultUnit = magnitude->GetDefaultUnit();
  return defaultUnit ? defaultUnit->GetSymbol() : symbol;
}

double QORPLMParmEditPanel::ToUnit(double value, const QORUnicodeString& symbol) const {
  return InUnit(value, symbol, GetMagnitude());
}

// A typed number is in the shown unit unless it names its own: "25" and "25mm" both stay 25 in mm,
// "1in" becomes 25.4.
QORUnicodeString QORPLMParmEditPanel::UnitForm(const QORUnicodeString& text) {
  const QORUnicodeString symbol = TypingUnitSymbol();
  double mks = 0.0;
  // The text goes to MKS and back. In a panel showing mm, 25 becomes 25mm, then 0.025, then 25
  // again, while 1in is read with its own unit as 0.0254 and comes out as 25.4. A text that cannot
  // be read is returned as typed.
  if (!ReadNumber(QORCkeValueServices::AddUnitExtension(text, symbol), mks)) return text;
  return QORPLMParmNumberTexts::Narrowed(ToUnit(mks, symbol),
                                         QORCkeNumbersDisplay::GetRWDecimalsNbProperty(GetMagnitude()));
}

QORUnicodeString QORPLMParmEditPanel::NarrowForm(const QORUnicodeString& text) const {
  double value = 0.0;
  // No unit is attached and nothing is converted to the shown unit, unlike UnitForm. This serves
  // the spreads, whose number is a percentage or already in the display unit.
  if (!ReadNumber(text, value)) return text;
  return QORPLMParmNumberTexts::Narrowed(value, QORCkeNumbersDisplay::GetRWDecimalsNbProperty(GetMagnitude()));
}

QORUnicodeString QORPLMParmEditPanel::ListTextOf(const QORUnicodeString& entry) {
  // Gives a typed entry the form in which it is stored, shown and searched for. Equal quantities
  // end up as equal texts, so that in a panel showing mm the entries 25 and 25mm are recognised as
  // duplicates. The order counts: a magnitude is converted, a string is left as typed, and the
  // rest is formatted as a number.
  QORUnicodeString text = entry;
  if (IsBooleanKind()) {
    text = entry.Strip(2);
    text.ToLower();
  }
  if (HasMagnitude()) return UnitForm(text);
  if (IsStringKind()) return text;
  double value = 0.0;
  // A Boolean literal is no number: it keeps its text rather than becoming "0".
  if (!ReadNumber(text, value)) return text;
  return FormatNumber(value, ListEntryDecimals);
}

QORUnicodeString QORPLMParmEditPanel::ShownText(double number, const QORUnicodeString& unitSymbol) const {
  const QORICkeMagnitude_var magnitude = GetMagnitude();
  // Without a magnitude the number is shown as it is and the symbol is ignored. With one, the
  // number is taken as MKS and converted.
  if (!magnitude) return QORPLMParmNumberTexts::Shown(number);
  return QORPLMParmNumberTexts::ShownInUnit(number, unitSymbol, magnitude);
}

double QORPLMParmEditPanel::InOtherUnit(double value, const QORUnicodeString& from, const QORUnicodeString& to) const {
  // Equal units return at once, so a number brought back to its own unit keeps its bits. Otherwise
  // 1 from in to mm is written as 1in, read as 0.0254 and returned as 25.4. If the written number
  // cannot be read, the value comes back unconverted.
  if (from == to) return value;
  double mks = 0.0;
  // Read as the same number typed in `from` would be.
  if (!ReadNumber(QORPLMParmNumberTexts::Exact(value) + from, mks)) return value;
  return ToUnit(mks, to);
}

const QORUnicodeString& QORPLMParmEditPanel::FieldText(NumberField field) const {
  switch (field) {
  case NumberField::Value:
    return ValueText;
  case NumberField::MinimalValue:
    return MinimalValueText;
  case NumberField::MaximalValue:
    return MaximalValueText;
  case NumberField::ToleranceMin:
    return ToleranceMinText;
  case NumberField::ToleranceMax:
    return ToleranceMaxText;
  case NumberField::PrecisionMin:
    return PrecisionMinText;
  // The last case leaves the switch so that the function ends in a return on each path. An
  // enumerator added without its own case would silently answer with the text of PrecisionMax.
  case NumberField::PrecisionMax:
    break;
  }
  return PrecisionMaxText;
}

void QORPLMParmEditPanel::ShowKeptNumber(NumberField field, const QORUnicodeString& text, const KeptNumber& kept) {
  // The text has to come first. Its setter marks the number as no longer kept, and the two lines
  // after it put the number back. In the reverse order the number would be lost at once and the
  // field would look typed by the user.
  SetFieldText(field, text);
  KeptNumberOf(field) = kept;
  KeptNumberOf(field).kept = true;
}

void QORPLMParmEditPanel::SetFieldText(NumberField field, const QORUnicodeString& text) {
  switch (field) {
  case NumberField::Value:
    return SetPlmParamValueEditor(text);
  case NumberField::MinimalValue:
    return SetPlmParamMinimalValueEditor(text);
  case NumberField::MaximalValue:
    return SetPlmParamMaximalValueEditor(text);
  case NumberField::ToleranceMin:
    return SetPlmParamToleranceMinEditor(text);
  case NumberField::ToleranceMax:
    return SetPlmParamToleranceMaxEditor(text);
  case NumberField::PrecisionMin:
    return SetPlmParamPrecisionMinEditor(text);
  case NumberField::PrecisionMax:
    return SetPlmParamPrecisionMaxEditor(text);
  }
}

// Tolerances and precisions are stored in the parameter's display unit, or as percentages.
void QORPLMParmEditPanel::ShowSpread(NumberField field, double number, bool percent) {
  KeptNumber kept;
  kept.number = number;
  // For a spread, unit says which unit the number itself is in, while shownUnit says which unit
  // the text is in. They are equal here and part when the display unit is switched.
  // ShownUnitSymbol must therefore be set before the spreads are loaded.
  kept.unit = ShownUnitSymbol;
  kept.shownUnit = ShownUnitSymbol;
  kept.percent = percent;
  ShowKeptNumber(field, QORPLMParmNumberTexts::Shown(number), kept);
}

// ---------------------------------------------------------------------------------------------
// Controls and group states

void QORPLMParmEditPanel::RetrieveControls() {
  // Controls missing from the style stay null and are tolerated later by group tests or by helpers
  // such as Enable. The strings have to match the object names in the style exactly.
  PlmParamTitleEditor = FindControl<QORVidCtlLineEditor>(*this, "PlmParamTitleEditor");
  PlmParamRoleEditor = FindControl<QORVidCtlLineEditor>(*this, "PlmParamRoleEditor");
  PlmParamNameEditor = FindControl<QORVidCtlLineEditor>(*this, "PlmParamNameEditor");
  PlmParamDescriptionEditor = FindControl<QORVidCtlLineEditor>(*this, "PlmParamDescriptionEditor");
  PlmParamValueEditor = FindControl<QORVidCtlLineEditor>(*this, "PlmParamValueEditor");
  PlmParamMinimalValueEditor = FindControl<QORVidCtlLineEditor>(*this, "PlmParamMinimalValueEditor");
  PlmParamMaximalValueEditor = FindControl<QORVidCtlLineEditor>(*this, "PlmParamMaximalValueEditor");
  PlmParamMultiValueEditor = FindControl<QORVidCtlLineEditor>(*this, "PlmParamMultiValueEditor");
  PlmParamAuthValueEditor = FindControl<QORVidCtlLineEditor>(*this, "PlmParamAuthValueEditor");
  PlmParamToleranceMinEditor = FindControl<QORVidCtlLineEditor>(*this, "PlmParamToleranceMinEditor");
  PlmParamToleranceMaxEditor = FindControl<QORVidCtlLineEditor>(*this, "PlmParamToleranceMaxEditor");
  PlmParamPrecisionMinEditor = FindControl<QORVidCtlLineEditor>(*this, "PlmParamPrecisionMinEditor");
  PlmParamPrecisionMaxEditor = FindControl<QORVidCtlLineEditor>(*this, "PlmParamPrecisionMaxEditor");

  // Takes the member by reference, so one call finds the box, stores it and gives it its catalog
  // label. Editors and combos below and above get no label, since they show the parameter's data.
  const auto findBox = [this](QORVidCtlCheckBox*& member, const char* name) {
    member = FindControl<QORVidCtlCheckBox>(*this, name);
    SetCatalogLabel(member, name);
  };
  findBox(ValueChkBox, "ValueChkBox");
  findBox(MaximalValueChkBox, "MaximalValueChkBox");
  findBox(MaximalIncludedChkBox, "MaximalIncludedChkBox");
  findBox(MinimalValueChkBox, "MinimalValueChkBox");
  findBox(MinimalIncludedChkBox, "MinimalIncludedChkBox");
  findBox(PlmParamToleranceMinPercentChkBox, "PlmParamToleranceMinPercentChkBox");
  findBox(PlmParamToleranceMaxPercentChkBox, "PlmParamToleranceMaxPercentChkBox");
  findBox(PlmParamPrecisionMinPercentChkBox, "PlmParamPrecisionMinPercentChkBox");
  findBox(PlmParamPrecisionMaxPercentChkBox, "PlmParamPrecisionMaxPercentChkBox");
  findBox(MultiValueCheckBox, "MultiValueCheckBox");
  findBox(AuthValueCheckBox, "AuthValueCheckBox");

  const auto findButton = [this](QORVidCtlButton*& member, const char* name) {
    member = FindControl<QORVidCtlButton>(*this, name);
    SetCatalogLabel(member, name);
  };
  findButton(AddMultiValueBtn, "AddMultiValueBtn");
  findButton(DeleteMultiValueBtn, "DeleteMultiValueBtn");
  findButton(DeleteAllMultiValueBtn, "DeleteAllMultiValueBtn");
  findButton(AddAuthValueBtn, "AddAuthValueBtn");
  findButton(DeleteAuthValueBtn, "DeleteAuthValueBtn");
  findButton(DeleteAllAuthValueBtn, "DeleteAllAuthValueBtn");

  // The spelling is the name that is looked up in the style. Changing it here alone would make the
  // lookup give null and switch off the handlers that need this combo.
  MutliValuesCombo = FindControl<QORVidCtlSimpleCombo>(*this, "MutliValuesCombo");
  AuthValuesCombo = FindControl<QORVidCtlSimpleCombo>(*this, "AuthValuesCombo");
  BooleanCombo = FindControl<QORVidCtlSimpleCombo>(*this, "BooleanCombo");
  DisplayUnitCombo = FindControl<QORVidCtlSimpleCombo>(*this, "DisplayUnitCombo");

  const auto findLabel = [this](QORVidGPLabel*& member, const char* name) {
    member = FindControl<QORVidGPLabel>(*this, name);
    SetCatalogText(member, name);
  };
  findLabel(PlmParamGeneralInfo, "PlmParamGeneralInfo");
  findLabel(PlmParamTitle, "PlmParamTitle");
  findLabel(PlmParamRole, "PlmParamRole");
  findLabel(PlmParamName, "PlmParamName");
  findLabel(PlmParamDescription, "PlmParamDescription");
  findLabel(PlmParamValuesAndLimits, "PlmParamValuesAndLimits");
  findLabel(PlmParamUnitDisplay, "PlmParamUnitDisplay");
  findLabel(PlmParamToleranceMin, "PlmParamToleranceMin");
  findLabel(PlmParamToleranceMax, "PlmParamToleranceMax");
  findLabel(PlmParamPrecisionMin, "PlmParamPrecisionMin");
  findLabel(PlmParamPrecisionMax, "PlmParamPrecisionMax");
}

void QORPLMParmEditPanel::ClearAuthorizedValues() {
  AuthorizedValueEntries.Clear();
}

// The value can be typed only while the parameter is to keep one and no authorized value is there
// to choose from.
void QORPLMParmEditPanel::EnableValueEditorWhileValued() {
  Enable(PlmParamValueEditor, HasValue);
}

// As for a parameter without lists: the value box, which a value chosen from a list disables, can
// take the value away again.
void QORPLMParmEditPanel::FreeTheValue() {
  // The editor is enabled only if the parameter has a value, but the box is enabled either way in
  // single mode. The user can thus tick the box again after having taken the value away.
  EnableValueEditorWhileValued();
  if (ValueMode == ValueMode::Single) Enable(ValueChkBox, true);
}

void QORPLMParmEditPanel::UpdateValueControls(int state) {
  // If one of the three controls is missing nothing changes, not even HasValue or the text. The
  // loading code allows for this by setting HasValue itself and by showing the value again after
  // the call.
  if (!AllPresent(PlmParamValueEditor, ValueChkBox, AuthValuesCombo)) return;
  if (state == NoValueState) {
    // Taking the value away takes with it what depends on it: the tolerances and precisions go
    // back to the default text and the authorized entries are cleared, not just disabled.
    HasValue = false;
    Tick(ValueChkBox, false);
    PlmParamValueEditor->Clear();
    // The member follows the emptied editor, so that ticking the box again shows the default text.
    SetPlmParamValueEditor(QORUnicodeString());
    PlmParamValueEditor->SetEnableFlag(false);
    Enable(BooleanCombo, false);
    UpdateTolerancePrecisionControls(false);
    ClearAuthorizedValues();
    Enable(DeleteAuthValueBtn, false);
    Enable(DeleteAllAuthValueBtn, false);
    return;
  }
  HasValue = true;
  Tick(ValueChkBox, true);
  // The default text is a fallback. In the chosen state the selected entry replaces it a few lines
  // further down, and it stays when no line is selected. A caller with a stored value has to show
  // that value after this call.
  SetPlmParamValueEditor(DefaultValueText);
  Enable(BooleanCombo, true);
  if (state == TypedValueState) {
    UpdateTolerancePrecisionControls(true);
    PlmParamValueEditor->SetEnableFlag(true);
    return;
  }
  // The group is switched off and its texts are reset because a chosen value has no tolerances or
  // precisions. Choosing another line later goes straight to ShowSelectedAuthorizedValue, which
  // leaves the group alone.
  PlmParamValueEditor->SetEnableFlag(false);
  UpdateTolerancePrecisionControls(false);
  ShowSelectedAuthorizedValue();
}

void QORPLMParmEditPanel::ShowSelectedAuthorizedValue() {
  const int line = GetSelectedAuthValueIndex();
  if (line < 0 || line >= AuthValueTexts.Size()) return;
  SetPlmParamValueEditor(AuthValueTexts[line + 1]);
  // A Boolean's value is its combo's line, which OK writes: a chosen entry is chosen there too.
  if (IsBooleanKind() && BooleanCombo && BooleanCombo->GetLineCount() > FalseLine) {
    if (ValueText == CatalogText(LiteralsCatalog, "true")) BooleanCombo->SetSelectedIndex(0);
    if (ValueText == CatalogText(LiteralsCatalog, "false")) BooleanCombo->SetSelectedIndex(FalseLine);
  }
  double number = 0.0;
  // The setter above has just dropped the kept number. If the entry has an exact one, it becomes
  // the value's number, so that two entries with the same rounded text still give two different
  // values. An entry without a number leaves the value to its text.
  if (!AuthorizedValueEntries.GetKeptNumber(line + 1, number)) return;
  KeptNumber& kept = KeptNumberOf(NumberField::Value);
  kept = KeptNumber();
  kept.kept = true;
  kept.number = number;
  kept.shownUnit = ShownUnitSymbol;
}

void QORPLMParmEditPanel::ShowStoredValue() {
  // A value without a number, such as a string, is shown by its text alone. For a number,
  // CurrentAuthValueText must already be the text in the display unit, which LoadSingleValue
  // provides before this can be called.
  if (!CurrentValueNumber) {
    SetPlmParamValueEditor(CurrentAuthValueText);
    return;
  }
  KeptNumber kept;
  kept.number = *CurrentValueNumber;
  kept.shownUnit = ShownUnitSymbol;
  ShowKeptNumber(NumberField::Value, CurrentAuthValueText, kept);
}

QORPLMParmEditPanel::Limit QORPLMParmEditPanel::MinimalLimit() {
  // The bundle lets one set of methods serve both limits. It is built anew for each call, and its
  // mode refers to the panel's member: methods that take the bundle as const still change
  // MinimalLimitMode through it.
  return {PlmParamMinimalValueEditor, MinimalValueChkBox, MinimalIncludedChkBox,
          MinimalValueText,           MinimalLimitMode,   &QORPLMParmEditPanel::SetPlmParamMinimalValueEditor};
}

QORPLMParmEditPanel::Limit QORPLMParmEditPanel::MaximalLimit() {
  return {PlmParamMaximalValueEditor, MaximalValueChkBox, MaximalIncludedChkBox,
          MaximalValueText,           MaximalLimitMode,   &QORPLMParmEditPanel::SetPlmParamMaximalValueEditor};
}

void QORPLMParmEditPanel::UpdateLimitControls(const Limit& limit, bool on) {
  // Like the other group methods this does nothing when a control is missing. The mode then stays
  // as well, so an off switch does not set it to none.
  if (!AllPresent(limit.editor, limit.valueBox, limit.includedBox)) return;
  // The text is emptied through the setter, which also drops the number kept beside it. The value
  // box stays enabled so that the limit can be switched on again.
  if (!on) {
    (this->*limit.setText)(QORUnicodeString());
    limit.editor->SetEnableFlag(false);
    Tick(limit.valueBox, false);
    limit.includedBox->SetEnableFlag(false);
    limit.mode = LimitMode::None;
    return;
  }
  // Switching on reads the mode and does not set it. The caller has to store it first, since the
  // included box is ticked from it: included gives a tick, excluded none. The text is left as the
  // caller set it.
  limit.editor->SetEnableFlag(true);
  Tick(limit.valueBox, true);
  limit.includedBox->SetEnableFlag(true);
  Tick(limit.includedBox, false);
  if (limit.mode == LimitMode::Included) Tick(limit.includedBox, true);
}

void QORPLMParmEditPanel::UpdateMinimalValueControls(bool on) {
  UpdateLimitControls(MinimalLimit(), on);
}

void QORPLMParmEditPanel::UpdateMaximalValueControls(bool on) {
  UpdateLimitControls(MaximalLimit(), on);
}

void QORPLMParmEditPanel::UpdateTolerancePrecisionControls(bool on) {
  // Nothing happens for a type without tolerances or for a style that lacks one of the twelve
  // controls. Below this point the controls are used without null tests.
  if (!TakesTolerancesAndPrecisions() || !IsToleranceGroupComplete()) return;
  for (QORVidWidget* control : TolerancePrecisionGroup())
    control->SetEnableFlag(on);
  if (on) {
    // Switching the group on starts it as percentages and keeps the texts. LoadTolerances and
    // LoadPrecisions run later during loading and replace this with what the parameter stores.
    Tick(PlmParamToleranceMinPercentChkBox, true);
    Tick(PlmParamToleranceMaxPercentChkBox, true);
    Tick(PlmParamPrecisionMinPercentChkBox, true);
    Tick(PlmParamPrecisionMaxPercentChkBox, true);
    // The flags follow the boxes they were just given.
    TolerancePercent = true;
    PrecisionPercent = true;
    return;
  }
  // Switching off resets the four texts but leaves the percent boxes and flags as they are.
  // Through the setters the kept numbers are dropped too, so calling this for a parameter with
  // stored spreads discards what was loaded.
  PlmParamToleranceMinEditor->Clear();
  PlmParamToleranceMaxEditor->Clear();
  PlmParamPrecisionMinEditor->Clear();
  PlmParamPrecisionMaxEditor->Clear();
  SetPlmParamToleranceMinEditor(DefaultValueText);
  SetPlmParamToleranceMaxEditor(DefaultValueText);
  SetPlmParamPrecisionMinEditor(DefaultValueText);
  SetPlmParamPrecisionMaxEditor(DefaultValueText);
}

void QORPLMParmEditPanel::DisableAllControls() {
  // Labels are left out: a style without one of them can still be made read-only. A new
  // interactive control belongs in this list and in the count below, or it would stay usable on a
  // port.
  QORVidWidget* const interactive[] = {PlmParamTitleEditor,
                                       PlmParamRoleEditor,
                                       PlmParamNameEditor,
                                       PlmParamDescriptionEditor,
                                       PlmParamValueEditor,
                                       PlmParamMinimalValueEditor,
                                       PlmParamMaximalValueEditor,
                                       PlmParamMultiValueEditor,
                                       PlmParamAuthValueEditor,
                                       PlmParamToleranceMinEditor,
                                       PlmParamToleranceMaxEditor,
                                       PlmParamPrecisionMinEditor,
                                       PlmParamPrecisionMaxEditor,
                                       ValueChkBox,
                                       MaximalValueChkBox,
                                       MaximalIncludedChkBox,
                                       MinimalValueChkBox,
                                       MinimalIncludedChkBox,
                                       PlmParamToleranceMinPercentChkBox,
                                       PlmParamToleranceMaxPercentChkBox,
                                       PlmParamPrecisionMinPercentChkBox,
                                       PlmParamPrecisionMaxPercentChkBox,
                                       MultiValueCheckBox,
                                       AuthValueCheckBox,
                                       AddMultiValueBtn,
                                       DeleteMultiValueBtn,
                                       DeleteAllMultiValueBtn,
                                       AddAuthValueBtn,
                                       DeleteAuthValueBtn,
                                       DeleteAllAuthValueBtn,
                                       MutliValuesCombo,
                                       AuthValuesCombo,
                                       BooleanCombo,
                                       DisplayUnitCombo};
  static_assert(std::size(interactive) == 34, "13 editors, 11 check boxes, 6 buttons and 4 combos");
  // A port is shown read-only only when every interactive control can be switched off.
  if (std::find(std::begin(interactive), std::end(interactive), nullptr) != std::end(interactive)) return;
  for (QORVidWidget* control : interactive)
    control->SetEnableFlag(false);
}

// ---------------------------------------------------------------------------------------------
// Loading

void QORPLMParmEditPanel::LoadParameter() {
  // The steps build on one another. The value mode and type come first because the later steps
  // branch on them, and the default states are set before the stored data, which would otherwise
  // be wiped by the reset.
  ShowInitialStates();
  int valueMode = 0;
  Parameter->GetValueMode(valueMode);
  ValueMode = ValueModeOf(valueMode);
  Parameter->GetType(ParameterType);
  ResetValueAndLimits();
  LoadIdentity();
  LoadTextLikeKinds();
  LoadTypedSection();
  // The spreads follow the typed section, which sets the display unit they are labelled with and,
  // while setting up the value, resets the group's texts and percent flags. Loaded earlier, the
  // stored tolerances would be overwritten.
  LoadTolerances();
  LoadPrecisions();
  // Comes after all loading steps, because several of them enable controls again.
  if (QORIPLMParameterPort_var(Parameter)) DisableAllControls();
  RememberLoadedEntries();
}

void QORPLMParmEditPanel::ShowInitialStates() {
  // Controls that suit only some kinds start hidden: the Boolean combo appears for Booleans and
  // the unit controls for magnitudes. The name editor shows the internal name for reading, and no
  // loading step enables it.
  Show(BooleanCombo, false);
  Enable(PlmParamNameEditor, false);
  Show(PlmParamUnitDisplay, false);
  Show(DisplayUnitCombo, false);
  Enable(MultiValueCheckBox, false);
  Enable(AuthValueCheckBox, false);
}

void QORPLMParmEditPanel::ResetValueAndLimits() {
  UpdateValueControls(NoValueState);
  UpdateMinimalValueControls(false);
  UpdateMaximalValueControls(false);
  // LoadTolerances and LoadPrecisions use these flags as their starting values, so a parameter
  // that stores neither keeps being edited in percentages.
  TolerancePercent = true;
  PrecisionPercent = true;
}

void QORPLMParmEditPanel::LoadIdentity() {
  QORUnicodeString title;
  // Each property is taken over on its own. A call that fails leaves that one text as it was and
  // does not stop the others.
  if (SUCCEEDED(Parameter->GetTitle(title))) SetPlmParamTitleEditor(title);
  QORUnicodeString description;
  if (SUCCEEDED(Parameter->GetDescription(description))) SetPlmParamDescriptionEditor(description);
  QORUnicodeString internalName;
  if (SUCCEEDED(QORPLMParameterPrivateServices::GetParameterInternalName(Parameter, internalName)))
    SetPlmParamNameEditor(internalName);
  QORUnicodeString role;
  if (SUCCEEDED(Parameter->GetRole(role)) && !role.IsEmpty()) {
    // OK writes the member back, editor or not; a role once given cannot be changed here.
    SetPlmParamRoleEditor(role);
    Enable(PlmParamRoleEditor, false);
  }
  // A role is compared with those of the other children of the same aggregating object. Without
  // such an object there is nothing to compare it with, so the editor and its label are disabled.
  QORBaseUnknown_var owner;
  const bool hasOwner = SUCCEEDED(QORPLMParameterPrivateServices::GetAggregatingObject(Parameter, owner));
  if (!hasOwner && AllPresent(PlmParamRoleEditor, PlmParamRole)) {
    PlmParamRoleEditor->SetEnableFlag(false);
    PlmParamRole->SetEnableFlag(false);
  }
}

// Strings and Booleans take no limits; Booleans are chosen in their own combo and take no lists.
void QORPLMParmEditPanel::LoadTextLikeKinds() {
  // If one of these controls is missing the whole step is skipped and the Boolean combo stays
  // empty and hidden. GetSelectedBooleanIndex tests the line count for this case and goes by the
  // text of the value editor.
  if (!AllPresent(PlmParamMultiValueEditor, PlmParamAuthValueEditor, MultiValueCheckBox, AuthValueCheckBox,
                  PlmParamMinimalValueEditor, PlmParamMaximalValueEditor, MaximalValueChkBox, MaximalIncludedChkBox,
                  MinimalValueChkBox, MinimalIncludedChkBox, BooleanCombo, PlmParamValueEditor))
    return;
  const bool boolean = IsBooleanKind();
  if (!boolean && !IsStringKind()) return;
  QORVidWidget* const limits[] = {PlmParamMinimalValueEditor, PlmParamMaximalValueEditor, MaximalValueChkBox,
                                  MaximalIncludedChkBox,      MinimalValueChkBox,         MinimalIncludedChkBox};
  for (QORVidWidget* control : limits)
    control->SetEnableFlag(false);
  // Strings end here: they lose their limits but keep the lists and the value editor.
  if (!boolean) return;
  BooleanCombo->SetVisibleFlag(true);
  PlmParamValueEditor->SetVisibleFlag(false);
  // The lines have to exist before the typed section is loaded, where a selected authorized entry
  // is carried over to this combo, and before the snapshot, which records the selected line.
  FillBooleanCombo();
  if (AllPresent(AuthValueCheckBox, PlmParamAuthValueEditor, AddAuthValueBtn, DeleteAuthValueBtn, DeleteAllAuthValueBtn,
                 AuthValuesCombo, MultiValueCheckBox, PlmParamMultiValueEditor, AddMultiValueBtn, DeleteMultiValueBtn,
                 DeleteAllMultiValueBtn, MutliValuesCombo)) {
    Tick(AuthValueCheckBox, false);
    QORVidWidget* const authorized[] = {PlmParamAuthValueEditor, AddAuthValueBtn, DeleteAuthValueBtn,
                                        DeleteAllAuthValueBtn, AuthValuesCombo};
    for (QORVidWidget* control : authorized)
      control->SetEnableFlag(false);
    Tick(MultiValueCheckBox, false);
    QORVidWidget* const multiple[] = {PlmParamMultiValueEditor, AddMultiValueBtn, DeleteMultiValueBtn,
                                      DeleteAllMultiValueBtn, MutliValuesCombo};
    for (QORVidWidget* control : multiple)
      control->SetEnableFlag(false);
  }
  // These two editors are disabled here again so that they are off even when the style lacks one
  // of the list controls tested above.
  PlmParamMultiValueEditor->SetEnableFlag(false);
  PlmParamAuthValueEditor->SetEnableFlag(false);
}

QORUnicodeString QORPLMParmEditPanel::LookupName() {
  // Parameter type names carry the word Parameter, dictionary names do not: LengthParameter is
  // looked up as Length. A formatted string has its format in the type name, so it is looked up as
  // a plain string.
  if (IsFormattedString()) return "String";
  QORUnicodeString name = ParameterType->GetName();
  name.ReplaceSubString("Parameter", "");
  return name;
}

QORUnicodeString QORPLMParmEditPanel::LoadDisplaySymbol() {
  QORUnicodeString symbol;
  Parameter->GetDisplayUnitSymbol(symbol);
  if (!symbol.IsEmpty()) return symbol;
  // The magnitude is used without a test, so this may be called only when the parameter has one.
  // If neither the parameter nor the magnitude names a unit, the symbol returned is empty.
  QORICkeUnit_var defaultUnit = GetMagnitude()->GetDefaultUnit();
  return defaultUnit ? defaultUnit->GetSymbol() : symbol;
}

void QORPLMParmEditPanel::LoadTypedSection() {
  const QORUnicodeString lookupName = LookupName();
  // Without a type name or a dictionary the values, lists and limits are not loaded. Tolerances
  // and precisions still are, since LoadParameter calls them separately.
  if (lookupName.IsEmpty()) return;
  QORIParmDictionary_var dictionary = QORCkeGlobalFunctions::GetParmDictionary();
  if (!dictionary) return;
  Magnitude = dictionary->FindTypeByName(lookupName.ConvertToChar());

  QORUnicodeString displaySymbol;
  if (HasMagnitude()) {
    displaySymbol = LoadDisplaySymbol();
    // Set before a value is loaded, because the kept numbers record it as the unit their text is
    // shown in. A number recorded with another symbol would be read again from its text later.
    ShownUnitSymbol = displaySymbol;
    // The unit the texts are shown in, also for a style without DisplayUnitCombo.
    DisplayUnitSymbol = displaySymbol;
  } else if (Magnitude && (IsStringKind() || IsBooleanKind() || IsKindOf("Integer")) && IsToleranceGroupComplete()) {
    for (QORVidWidget* control : TolerancePrecisionGroup())
      control->SetEnableFlag(false);
  }

  // The mode decides which list is read, and a null list means there are no entries. The entries
  // are loaded before UpdateValueListControls, which looks at how many there are to decide between
  // a typed and a chosen value.
  QORIList_var list;
  if (ValueMode == ValueMode::Multiple) list = LoadMultipleValues();
  if (ValueMode == ValueMode::Single) list = LoadSingleValue(displaySymbol);
  LoadListEntries(list);
  UpdateValueListControls(ValueMode == ValueMode::Multiple);
  LoadLimits(displaySymbol);
}

QORIList_var QORPLMParmEditPanel::LoadMultipleValues() {
  if (HasMagnitude()) UpdateTolerancePrecisionControls(false);
  UpdateValueListControls(true);
  Tick(MultiValueCheckBox, true);
  Tick(AuthValueCheckBox, false);
  QORIList_var list;
  // On failure HasValue stays as the reset left it. On success it becomes true even for an empty
  // list, so it says that the parameter has multiple values, not that there is an entry.
  if (FAILED(Parameter->GetMultipleValues(list))) return nullptr;
  HasValue = true;
  return list;
}

QORIList_var QORPLMParmEditPanel::LoadSingleValue(const QORUnicodeString& displaySymbol) {
  Tick(MultiValueCheckBox, false);
  Tick(AuthValueCheckBox, false);
  QORIValue_var value;
  if (FAILED(Parameter->GetValue(value))) return nullptr;
  if (FAILED(value->GetValueText(CurrentAuthValueText))) return nullptr;
  // OK keeps the value whether or not the style has the controls that show it.
  HasValue = true;
  QORUnicodeString text = value->ValueAsText();
  if (IsNumberKind()) {
    // A set CurrentValueNumber marks the value as a number from here on: it is shown with that
    // number kept beside it, and authorized entries are matched by number before text.
    CurrentValueNumber = value->ValueAsReal();
    text = ShownText(*CurrentValueNumber, displaySymbol);
  }
  QORIList_var list;
  // This answer chooses between two ways. If there are no authorized values to be had, the value
  // is one the user types. Otherwise it is a choice from the list that is returned to the caller.
  if (FAILED(Parameter->GetAuthorizedValues(list))) {
    ShowTypedValue(text);
    return nullptr;
  }
  // The raw text from GetValueText is replaced by the text in the display unit. LoadValueEntries
  // compares it with the entries, which are written in that unit as well, and ShowStoredValue
  // shows it as it stands.
  CurrentAuthValueText = text;
  UpdateValueControls(ChosenValueState);
  return list;
}

void QORPLMParmEditPanel::ShowTypedValue(const QORUnicodeString& text) {
  if (AllPresent(PlmParamValueEditor, ValueChkBox, AuthValuesCombo)) {
    Tick(ValueChkBox, true);
    SetPlmParamValueEditor(DefaultValueText);
    UpdateTolerancePrecisionControls(true);
    PlmParamValueEditor->SetEnableFlag(true);
    Enable(BooleanCombo, true);
  }
  // This part runs without the controls too, since the text members are what is written back. It
  // replaces the default text set above, and the number is kept so that an untouched value is not
  // rounded by its display.
  if (!CurrentValueNumber) {
    SetPlmParamValueEditor(text);
    return;
  }
  KeptNumber kept;
  kept.number = *CurrentValueNumber;
  kept.shownUnit = ShownUnitSymbol;
  ShowKeptNumber(NumberField::Value, text, kept);
}

void QORPLMParmEditPanel::LoadListEntries(const QORIList_var& list) {
  if (!list || list->Size() < 1) return;
  // Ticked here for both modes. In multiple mode a panel with all list controls unticks it again
  // when UpdateValueListControls runs right after the entries are loaded.
  Tick(AuthValueCheckBox, true);
  const int size = list->Size();
  // A Boolean's entries are shown as its value is: by their literals.
  if (!IsNumberKind()) {
    QORListValQORUnicodeString texts;
    for (int position = 1; position <= size; ++position) {
      QORIValue_var item;
      QORUnicodeString text;
      // An item that is null or gives no text adds an empty entry rather than being skipped, so
      // positions in the panel match those in the parameter's list.
      list->GetItem(position, item);
      if (item) item->GetText(text);
      texts.Append(text);
    }
    LoadValueList(texts);
    return;
  }
  LoadNumberList(*list);
}

void QORPLMParmEditPanel::LoadLimits(const QORUnicodeString& displaySymbol) {
  int minimalMode = 0;
  int maximalMode = 0;
  Parameter->GetLimits(MinimalValue, minimalMode, MaximalValue, maximalMode);
  MinimalLimitMode = LimitModeOf(minimalMode);
  MaximalLimitMode = LimitModeOf(maximalMode);
  if (HasMagnitude()) {
    Show(PlmParamUnitDisplay, true);
    Show(DisplayUnitCombo, true);
    FillDisplayUnitCombo();
  }
  DefaultValueText = DefaultTextOfType();
  KeptNumber minimal;
  minimal.number = MinimalValue;
  minimal.shownUnit = ShownUnitSymbol;
  KeptNumber maximal = minimal;
  maximal.number = MaximalValue;
  // A limit that is off keeps its number too: its empty text stands for it until the user
  // switches the limit on or off.
  if (MinimalLimitMode == LimitMode::None) {
    KeptNumberOf(NumberField::MinimalValue) = minimal;
    KeptNumberOf(NumberField::MinimalValue).kept = MinimalValueText.IsEmpty();
  } else {
    // The number is shown before the controls are switched on. Switching on leaves the text alone,
    // so the kept number survives, and it finds the mode loaded above, which decides whether the
    // included box is ticked.
    ShowKeptNumber(NumberField::MinimalValue, ShownText(MinimalValue, displaySymbol), minimal);
    UpdateMinimalValueControls(true);
  }
  if (MaximalLimitMode == LimitMode::None) {
    KeptNumberOf(NumberField::MaximalValue) = maximal;
    KeptNumberOf(NumberField::MaximalValue).kept = MaximalValueText.IsEmpty();
  } else {
    ShowKeptNumber(NumberField::MaximalValue, ShownText(MaximalValue, displaySymbol), maximal);
    UpdateMaximalValueControls(true);
  }
}

// The dictionary type decides; a type the dictionary does not know falls back on the parameter's
// own kind by the same rule.
QORUnicodeString QORPLMParmEditPanel::DefaultTextOfType() {
  QORICkeType_var dictionaryType(Magnitude);
  const bool boolean =
      dictionaryType ? dictionaryType->IsaKindOfType(QORParmDictionary::BooleanType()) : IsBooleanKind();
  const bool string = dictionaryType ? dictionaryType->IsaKindOfType(QORParmDictionary::StringType()) : IsStringKind();
  // Whatever is neither Boolean nor string gets 0. This text replaces refused entries and fills
  // fields that are newly switched on, so it has to pass the checks of its own kind.
  if (!boolean && !string) return "0";
  if (boolean) return CatalogText(LiteralsCatalog, "true");
  if (!IsFormattedString()) return QORUnicodeString();
  // The dictionary type of a formatted string is the plain string type, which knows no format. The
  // format is therefore what is left of the parameter's own type name once the fixed part is
  // removed.
  QORUnicodeString format = ParameterType->GetName();
  format.ReplaceSubString("FormattedStringParameter", "");
  QORUnicodeString text;
  QORPLMParameterStringFormats::GetDefaultValue(format, text);
  return text;
}

// A parameter without tolerances changes nothing: the percent flags keep following their boxes.
// The texts and flags are loaded whether or not the style has the boxes, since OK writes them.
void QORPLMParmEditPanel::LoadTolerances() {
  // The call works on copies, so a failure that has already written one of them leaves the members
  // and the shown texts consistent.
  double min = ToleranceMin;
  double max = ToleranceMax;
  bool percent = TolerancePercent;
  if (FAILED(Parameter->GetTolerances(min, max, percent))) return;
  ToleranceMin = min;
  ToleranceMax = max;
  TolerancePercent = percent;
  ShowSpread(NumberField::ToleranceMin, min, percent);
  ShowSpread(NumberField::ToleranceMax, max, percent);
  Tick(PlmParamToleranceMinPercentChkBox, percent);
  Tick(PlmParamToleranceMaxPercentChkBox, percent);
}

void QORPLMParmEditPanel::LoadPrecisions() {
  double min = PrecisionMin;
  double max = PrecisionMax;
  bool percent = PrecisionPercent;
  if (FAILED(Parameter->GetPrecisions(min, max, percent))) return;
  PrecisionMin = min;
  PrecisionMax = max;
  PrecisionPercent = percent;
  ShowSpread(NumberField::PrecisionMin, min, percent);
  ShowSpread(NumberField::PrecisionMax, max, percent);
  Tick(PlmParamPrecisionMinPercentChkBox, percent);
  Tick(PlmParamPrecisionMaxPercentChkBox, percent);
}

void QORPLMParmEditPanel::FillBooleanCombo() {
  if (!BooleanCombo) return;
  const QORUnicodeString trueText = CatalogText(LiteralsCatalog, "true");
  AddComboLine(*BooleanCombo, trueText);
  AddComboLine(*BooleanCombo, CatalogText(LiteralsCatalog, "false"));
  QORUnicodeString current;
  QORIValue_var value;
  if (SUCCEEDED(Parameter->GetValue(value))) current = value->ValueAsText();
  // True needs an exact match with the literal. A parameter whose value cannot be read has an
  // empty text here and gets the false line. The selection is made whether or not the parameter
  // has a value.
  BooleanCombo->SetSelectedIndex(current == trueText ? 0 : 1);
}

// Loaded numbers are shown in the parameter's display unit, and kept beside their texts. Each is
// read as it is shown: a list of 100,000 numbers needs no copy of them.
void QORPLMParmEditPanel::LoadNumberList(QORIList& list) {
  QORUnicodeString symbol;
  // Asked once: a list of 100,000 numbers shows them all in the same unit.
  const QORICkeMagnitude_var magnitude = GetMagnitude();
  if (magnitude) Parameter->GetDisplayUnitSymbol(symbol);
  // One handle for every item: a list may then fill the same item object again for each.
  QORIValue_var item;
  LoadValueEntries(list.Size(), [&](int position) {
    // Declared inside the function, so an item that gives no real shows 0 instead of repeating the
    // number of the entry before it.
    double number = 0.0;
    list.GetItem(position, item);
    if (item) item->GetReal(number);
    QORUnicodeString text = magnitude ? QORPLMParmNumberTexts::ShownInUnit(number, symbol, magnitude)
                                      : QORPLMParmNumberTexts::Shown(number);
    return std::pair(std::move(text), std::optional<double>(number));
  });
}

void QORPLMParmEditPanel::LoadValueList(const QORListValQORUnicodeString& texts) {
  // The empty optional says that these entries have no number. The current value is then found
  // among them by its text alone.
  LoadValueEntries(texts.Size(),
                   [&texts](int position) { return std::pair(texts[position], std::optional<double>()); });
}

// Each text is made and appended in one pass: a list of 100,000 numbers needs no second copy of
// its texts. The entries are loaded whether or not the style has their combo, since OK writes them.
template <class EntryAt> void QORPLMParmEditPanel::LoadValueEntries(int count, EntryAt entryAt) {
  // The value mode picks the list that is filled. Finding the current value is needed for
  // authorized values only, and the multiple values skip it.
  const bool authorized = ValueMode == ValueMode::Single;
  QORPLMParmValueList& target = authorized ? AuthorizedValueEntries : MultipleValueEntries;
  // The value is the entry of the same number; two entries shown alike are told apart by it.
  int lineOfNumber = -1;
  int lineOfText = -1;
  target.AppendAll(count, [&](int position) {
    auto entry = entryAt(position);
    if (!authorized) return entry;
    const auto& [text, number] = entry;
    if (number && CurrentValueNumber && IsSameNumber(*number, *CurrentValueNumber)) lineOfNumber = position - 1;
    if (CurrentAuthValueText == text) lineOfText = position - 1;
    return entry;
  });
  if (!authorized) {
    if (MutliValuesCombo) MutliValuesCombo->SetSelectedIndex(0);
    return;
  }
  // A value outside its authorized values is shown as it is, with no line chosen, until the user
  // chooses one: it is no entry's to be replaced by.
  LoadedAuthValueLine = lineOfNumber >= 0 ? lineOfNumber : lineOfText;
  if (AuthValuesCombo) AuthValuesCombo->SetSelectedIndex(LoadedAuthValueLine);
  UpdateValueControls(ChosenValueState);
  // Also where the value group is incomplete and the step above changed nothing.
  if (LoadedAuthValueLine < 0)
    ShowStoredValue();
  else
    ShowSelectedAuthorizedValue();
}

void QORPLMParmEditPanel::FillDisplayUnitCombo() {
  QORICkeMagnitude_var magnitude = GetMagnitude();
  if (!magnitude || !DisplayUnitCombo) return;
  const QORUnicodeString displaySymbol = LoadDisplaySymbol();
  int selected = 0;
  DisplayUnits = magnitude->ListUnits();
  if (DisplayUnits) {
    // The lines are added in the order of DisplayUnits with none left out. GetSelectedUnitSymbol
    // depends on this when it takes line + 1 as the position of the unit, so sorting or filtering
    // the combo here would select wrong units.
    for (int position = 1; position <= DisplayUnits->Size(); ++position) {
      QORICkeUnit_var unit((*DisplayUnits)[position]);
      QORUnicodeString line = unit->GetName();
      const QORUnicodeString symbol = unit->GetSymbol();
      if (!symbol.IsEmpty()) line = line + " (" + symbol + ")";
      AddComboLine(*DisplayUnitCombo, line);
      if (symbol == displaySymbol) selected = position - 1;
    }
  }
  DisplayUnitCombo->SetSelectedIndex(selected);
}

// ---------------------------------------------------------------------------------------------
// Entry checks

HRESULT QORPLMParmEditPanel::CheckValueText(const QORUnicodeString& text) {
  // A Boolean is picked from two lines, so there is no text format to check.
  if (IsBooleanKind()) return S_OK;
  // A number of a magnitude is read in the unit it is typed in: one that unit cannot hold (1e308
  // in km) is refused here rather than lost on OK.
  const QORUnicodeString read = HasMagnitude() ? QORCkeValueServices::AddUnitExtension(text, TypingUnitSymbol()) : text;
  if (QORPLMParameterPrivateServices::TypeIsCompliant(QORICkeType_var(ParameterType), read)) return S_OK;
  ShowCatalogWarning(PanelCatalog, "ErrorValueFormat");
  // A refusal empties the entry editor of the list that belongs to the mode. Callers that check a
  // value or a limit replace their own text by the default after this returns.
  if (ValueMode == ValueMode::Multiple)
    SetPlmParamMultiValueEditor(QORUnicodeString());
  else
    SetPlmParamAuthValueEditor(QORUnicodeString());
  return E_FAIL;
}

HRESULT QORPLMParmEditPanel::CheckToleranceText(const QORUnicodeString& text) {
  // An empty unit tells CheckSpreadText to skip the reading with a unit. Percentages and
  // parameters without a magnitude have none; an absolute tolerance is tested in the unit it is
  // typed in.
  const QORUnicodeString unit = TolerancePercent || !HasMagnitude() ? QORUnicodeString() : TypingUnitSymbol();
  return CheckSpreadText(text, TolerancePercent, unit, ToleranceCheck);
}

HRESULT QORPLMParmEditPanel::CheckPrecisionText(const QORUnicodeString& text) {
  const QORUnicodeString unit = PrecisionPercent || !HasMagnitude() ? QORUnicodeString() : TypingUnitSymbol();
  return CheckSpreadText(text, PrecisionPercent, unit, PrecisionCheck);
}

// ---------------------------------------------------------------------------------------------
// Field handlers

void QORPLMParmEditPanel::CaptureEditedText(QORSYPEventArgs* args, TextSetter setText) {
  // An event without arguments, or from something that is no line editor, leaves the stored text
  // alone. Otherwise the text goes through the setter given, which for number fields also drops
  // the kept number.
  if (!args) return;
  // The text comes from the control that raised the event.
  auto* editor = QORSysDynamicCast<QORVidCtlLineEditor>(QORVidCtlLineEditor::MetaObject(), args->GetOrigin(),
                                                        "QORVidCtlLineEditor");
  if (!editor) return;
  (this->*setText)(editor->GetDisplayText());
}

void QORPLMParmEditPanel::OnPlmParamTitleEditCB(QORBaseUnknown*, QORSYPEventArgs* args) {
  CaptureEditedText(args, &QORPLMParmEditPanel::SetPlmParamTitleEditor);
}
void QORPLMParmEditPanel::OnPlmParamRoleEditCB(QORBaseUnknown*, QORSYPEventArgs* args) {
  CaptureEditedText(args, &QORPLMParmEditPanel::SetPlmParamRoleEditor);
}
void QORPLMParmEditPanel::OnPlmParamDescriptionEditCB(QORBaseUnknown*, QORSYPEventArgs* args) {
  CaptureEditedText(args, &QORPLMParmEditPanel::SetPlmParamDescriptionEditor);
}
// The edit handlers just store what is typed, since a half-typed number such as 1e would not pass
// a check. Checks, warnings and conversion wait for the matching finish handler.
void QORPLMParmEditPanel::OnPlmParamValueEditCB(QORBaseUnknown*, QORSYPEventArgs* args) {
  CaptureEditedText(args, &QORPLMParmEditPanel::SetPlmParamValueEditor);
}
void QORPLMParmEditPanel::OnPlmParamMinimalValueEditCB(QORBaseUnknown*, QORSYPEventArgs* args) {
  CaptureEditedText(args, &QORPLMParmEditPanel::SetPlmParamMinimalValueEditor);
}
void QORPLMParmEditPanel::OnPlmParamMaximalValueEditCB(QORBaseUnknown*, QORSYPEventArgs* args) {
  CaptureEditedText(args, &QORPLMParmEditPanel::SetPlmParamMaximalValueEditor);
}
void QORPLMParmEditPanel::OnPlmParamMultiValueEditCB(QORBaseUnknown*, QORSYPEventArgs* args) {
  CaptureEditedText(args, &QORPLMParmEditPanel::SetPlmParamMultiValueEditor);
}
void QORPLMParmEditPanel::OnPlmParamAuthValueEditCB(QORBaseUnknown*, QORSYPEventArgs* args) {
  CaptureEditedText(args, &QORPLMParmEditPanel::SetPlmParamAuthValueEditor);
}
void QORPLMParmEditPanel::OnPlmParamToleranceMinEditCB(QORBaseUnknown*, QORSYPEventArgs* args) {
  CaptureEditedText(args, &QORPLMParmEditPanel::SetPlmParamToleranceMinEditor);
}
void QORPLMParmEditPanel::OnPlmParamToleranceMaxEditCB(QORBaseUnknown*, QORSYPEventArgs* args) {
  CaptureEditedText(args, &QORPLMParmEditPanel::SetPlmParamToleranceMaxEditor);
}
void QORPLMParmEditPanel::OnPlmParamPrecisionMinEditCB(QORBaseUnknown*, QORSYPEventArgs* args) {
  CaptureEditedText(args, &QORPLMParmEditPanel::SetPlmParamPrecisionMinEditor);
}
void QORPLMParmEditPanel::OnPlmParamPrecisionMaxEditCB(QORBaseUnknown*, QORSYPEventArgs* args) {
  CaptureEditedText(args, &QORPLMParmEditPanel::SetPlmParamPrecisionMaxEditor);
}

void QORPLMParmEditPanel::OnPlmParamValueEditFinishCB(QORBaseUnknown*, QORSYPEventArgs*) {
  // Works on a copy, because the check and the setter may change panel texts. A refused text
  // becomes the default; an accepted one of a magnitude is rewritten in the shown unit, so 1in in
  // a panel showing mm becomes 25.4. Other kinds keep the text as typed.
  QORUnicodeString text = ValueText;
  if (FAILED(CheckValueText(text)))
    text = DefaultValueText;
  else if (HasMagnitude())
    text = UnitForm(text);
  SetPlmParamValueEditor(text);
}

void QORPLMParmEditPanel::OnLimitEditFinished(const Limit& limit) {
  QORUnicodeString text = limit.text;
  // The check, and its warning, come before anything else.
  const bool refused = FAILED(CheckValueText(text));
  // Without a value box the limit cannot be shown as on, so the default text is used even if the
  // entry was accepted. The conversion to the shown unit is made only for a limit that is switched
  // on.
  if (refused || !limit.valueBox)
    text = DefaultValueText;
  else if (HasMagnitude() && IsTicked(limit.valueBox))
    text = UnitForm(text);
  (this->*limit.setText)(text);
}

void QORPLMParmEditPanel::OnPlmParamMinimalValueEditFinishCB(QORBaseUnknown*, QORSYPEventArgs*) {
  OnLimitEditFinished(MinimalLimit());
}
void QORPLMParmEditPanel::OnPlmParamMaximalValueEditFinishCB(QORBaseUnknown*, QORSYPEventArgs*) {
  OnLimitEditFinished(MaximalLimit());
}

void QORPLMParmEditPanel::FinishSpreadText(const QORUnicodeString& text, TextCheck check, TextSetter setText) {
  QORUnicodeString finished = text;
  // The check gives the warning itself. An accepted text is shortened by NarrowForm rather than
  // converted by UnitForm, since it may be a percentage, which has no unit.
  if (FAILED((this->*check)(finished)))
    finished = DefaultValueText;
  else if (HasMagnitude())
    finished = NarrowForm(finished);
  (this->*setText)(finished);
}

void QORPLMParmEditPanel::OnPlmParamToleranceMinEditFinishCB(QORBaseUnknown*, QORSYPEventArgs*) {
  FinishSpreadText(ToleranceMinText, &QORPLMParmEditPanel::CheckToleranceText,
                   &QORPLMParmEditPanel::SetPlmParamToleranceMinEditor);
}
void QORPLMParmEditPanel::OnPlmParamToleranceMaxEditFinishCB(QORBaseUnknown*, QORSYPEventArgs*) {
  FinishSpreadText(ToleranceMaxText, &QORPLMParmEditPanel::CheckToleranceText,
                   &QORPLMParmEditPanel::SetPlmParamToleranceMaxEditor);
}
void QORPLMParmEditPanel::OnPlmParamPrecisionMinEditFinishCB(QORBaseUnknown*, QORSYPEventArgs*) {
  FinishSpreadText(PrecisionMinText, &QORPLMParmEditPanel::CheckPrecisionText,
                   &QORPLMParmEditPanel::SetPlmParamPrecisionMinEditor);
}
void QORPLMParmEditPanel::OnPlmParamPrecisionMaxEditFinishCB(QORBaseUnknown*, QORSYPEventArgs*) {
  FinishSpreadText(PrecisionMaxText, &QORPLMParmEditPanel::CheckPrecisionText,
                   &QORPLMParmEditPanel::SetPlmParamPrecisionMaxEditor);
}

// Platform failures while looking for the siblings never refuse a role.
bool QORPLMParmEditPanel::IsRoleTakenBySibling(const QORUnicodeString& role) {
  QORBaseUnknown_var owner;
  if (FAILED(QORPLMParameterPrivateServices::GetAggregatingObject(Parameter, owner))) return false;
  QORPLMParameterUtilities* created = nullptr;
  const HRESULT found = QORPLMParameterUtilities::GetPLMParameterUtilities(created);
  // Taken over before the result is tested, so that an object handed out together with a failure
  // is still released on the early return.
  auto utilities = QORHandle<QORPLMParameterUtilities>::Adopt(created);
  if (FAILED(found) || !utilities) return false;
  QORListValQORBaseUnknown_var siblings;
  if (FAILED(utilities->ListChildParameters(owner, siblings))) return false;
  // The list includes the edited parameter, so a single child has no sibling that could hold the
  // role.
  if (siblings.Size() < 2) return false;
  // The edited parameter is among the siblings; its stored role is empty while its role can be typed.
  for (int position = 1; position <= siblings.Size(); ++position) {
    QORIPLMParameter_var sibling(siblings[position]);
    if (!sibling) continue;
    QORUnicodeString siblingRole;
    if (SUCCEEDED(sibling->GetRole(siblingRole)) && siblingRole.Compare(role) == 2) return true;
  }
  return false;
}

void QORPLMParmEditPanel::OnPlmParamRoleEditFinishCB(QORBaseUnknown*, QORSYPEventArgs*) {
  QORUnicodeString role = RoleText;
  // An empty role skips the search. While the role can be typed the parameter's own stored role is
  // empty, and it is in the sibling list, so an empty text would be compared with the parameter
  // itself.
  if (!role.IsEmpty() && IsRoleTakenBySibling(role)) {
    ShowCatalogWarning(PanelCatalog, "ErrorRoleNotUnique");
    role = QORUnicodeString();
  }
  SetPlmParamRoleEditor(role);
}

void QORPLMParmEditPanel::OnValueChkBoxCB(QORBaseUnknown*, QORSYPEventArgs*) {
  if (!AllPresent(ValueChkBox, PlmParamValueEditor)) return;
  if (IsTicked(ValueChkBox)) {
    // UpdateValueControls sets this text too, but it does nothing in a style without the
    // authorized values combo. Setting it here gives the editor its default text in that case as
    // well.
    SetPlmParamValueEditor(DefaultValueText);
    UpdateValueControls(TypedValueState);
    return;
  }
  // Empties the editor even when the group is incomplete and the call below changes nothing.
  // HasValue then keeps its former state.
  PlmParamValueEditor->Clear();
  UpdateValueControls(NoValueState);
}

void QORPLMParmEditPanel::OnLimitBoxChanged(const Limit& limit) {
  if (!AllPresent(limit.valueBox, limit.editor)) return;
  if (IsTicked(limit.valueBox)) {
    (this->*limit.setText)(DefaultValueText);
    // Has to be stored before the controls are updated, since the included box is ticked from the
    // mode. A limit switched on by the user thus starts as included, and unticking that box turns
    // it into an excluded one.
    limit.mode = LimitMode::Included;
    UpdateLimitControls(limit, true);
    return;
  }
  limit.editor->Clear();
  UpdateLimitControls(limit, false);
}

void QORPLMParmEditPanel::OnMinimalValueChkBoxCB(QORBaseUnknown*, QORSYPEventArgs*) {
  OnLimitBoxChanged(MinimalLimit());
}
void QORPLMParmEditPanel::OnMaximalValueChkBoxCB(QORBaseUnknown*, QORSYPEventArgs*) {
  OnLimitBoxChanged(MaximalLimit());
}

void QORPLMParmEditPanel::OnIncludedBoxChanged(const Limit& limit) {
  if (!limit.includedBox) return;
  // The mode goes to included or excluded and never back to none. That is right because the
  // included box is disabled while the limit is off, so a click means that the limit is on.
  limit.mode = IsTicked(limit.includedBox) ? LimitMode::Included : LimitMode::Excluded;
}

void QORPLMParmEditPanel::OnMinimalIncludedChkBoxCB(QORBaseUnknown*, QORSYPEventArgs*) {
  OnIncludedBoxChanged(MinimalLimit());
}
void QORPLMParmEditPanel::OnMaximalIncludedChkBoxCB(QORBaseUnknown*, QORSYPEventArgs*) {
  OnIncludedBoxChanged(MaximalLimit());
}

QORPLMParmEditPanel::PercentPair QORPLMParmEditPanel::TolerancePair() {
  // As with the limits, the bundle refers to the panel's flag: setting percent through it changes
  // TolerancePercent, although the handlers take the pair as const.
  return {PlmParamToleranceMinPercentChkBox,
          PlmParamToleranceMaxPercentChkBox,
          TolerancePercent,
          ToleranceMinText,
          ToleranceMaxText,
          &QORPLMParmEditPanel::SetPlmParamToleranceMinEditor,
          &QORPLMParmEditPanel::SetPlmParamToleranceMaxEditor,
          "ErrorTolPercent"};
}

QORPLMParmEditPanel::PercentPair QORPLMParmEditPanel::PrecisionPair() {
  return {PlmParamPrecisionMinPercentChkBox,
          PlmParamPrecisionMaxPercentChkBox,
          PrecisionPercent,
          PrecisionMinText,
          PrecisionMaxText,
          &QORPLMParmEditPanel::SetPlmParamPrecisionMinEditor,
          &QORPLMParmEditPanel::SetPlmParamPrecisionMaxEditor,
          "ErrorPrecPercent"};
}

// The two boxes of a pair always show the same state; a percentage above 100 found by ticking them
// is replaced by the default text after one warning.
void QORPLMParmEditPanel::OnPercentBoxChanged(const PercentPair& pair, QORVidCtlCheckBox* read,
                                              QORVidCtlCheckBox* other) {
  if (!AllPresent(pair.minBox, pair.maxBox)) return;
  // Unticking keeps the texts, so the same digits now mean an absolute amount. The kept numbers
  // still carry the old percent mark, which makes GetKeptNumber refuse them and has the text read
  // instead.
  if (!IsTicked(read)) {
    Tick(other, false);
    pair.percent = false;
    return;
  }
  Tick(other, true);
  pair.percent = true;
  // Both texts are tested before the warning, so two bad entries cause one message. With 150 and
  // 50 the warning appears once, the first text becomes the default and 50 stays.
  const bool minAbove = IsAbove100(pair.minText);
  const bool maxAbove = IsAbove100(pair.maxText);
  if (!minAbove && !maxAbove) return;
  ShowCatalogWarning(PanelCatalog, pair.percentKey);
  if (minAbove) (this->*pair.setMinText)(DefaultValueText);
  if (maxAbove) (this->*pair.setMaxText)(DefaultValueText);
}

void QORPLMParmEditPanel::OnPlmParamToleranceMinPercentChkBoxCB(QORBaseUnknown*, QORSYPEventArgs*) {
  // The box that raised the event is passed first and is the one that is read. The second box is
  // then set to match, so swapping the two would undo the user's click.
  OnPercentBoxChanged(TolerancePair(), PlmParamToleranceMinPercentChkBox, PlmParamToleranceMaxPercentChkBox);
}
void QORPLMParmEditPanel::OnPlmParamToleranceMaxPercentChkBoxCB(QORBaseUnknown*, QORSYPEventArgs*) {
  OnPercentBoxChanged(TolerancePair(), PlmParamToleranceMaxPercentChkBox, PlmParamToleranceMinPercentChkBox);
}
void QORPLMParmEditPanel::OnPlmParamPrecisionMinPercentChkBoxCB(QORBaseUnknown*, QORSYPEventArgs*) {
  OnPercentBoxChanged(PrecisionPair(), PlmParamPrecisionMinPercentChkBox, PlmParamPrecisionMaxPercentChkBox);
}
void QORPLMParmEditPanel::OnPlmParamPrecisionMaxPercentChkBoxCB(QORBaseUnknown*, QORSYPEventArgs*) {
  OnPercentBoxChanged(PrecisionPair(), PlmParamPrecisionMaxPercentChkBox, PlmParamPrecisionMinPercentChkBox);
}

// ---------------------------------------------------------------------------------------------
// Display unit

void QORPLMParmEditPanel::ConvertQuantity(NumberField field, const QORUnicodeString& from, const QORUnicodeString& to) {
  const QORUnicodeString& text = FieldText(field);
  // An empty text (a limit that is off) shows nothing, whatever number it keeps.
  if (text.IsEmpty()) return;
  // A copy is needed: showing the number writes to the kept entry, and the setter inside clears
  // its flag. The kept number is in MKS and passes from switch to switch unchanged, while just its
  // text is made anew.
  KeptNumber kept = KeptNumberOf(field);
  if (!kept.kept) {
    // A typed text is read once, in the unit it was typed in; from now on its number is kept.
    kept = KeptNumber();
    // Example for a switch from mm to in: the typed 25.4 is read as 25.4mm, kept as 0.0254 and
    // shown as 1. A later switch starts from 0.0254, so rounding does not add up. A text that
    // cannot be read stays as it is.
    if (!ReadNumber(QORCkeValueServices::AddUnitExtension(text, from), kept.number)) return;
  }
  kept.shownUnit = to;
  ShowKeptNumber(field, ShownText(kept.number, to), kept);
}

void QORPLMParmEditPanel::ConvertSpread(NumberField field, const QORUnicodeString& from, const QORUnicodeString& to) {
  const QORUnicodeString& text = FieldText(field);
  if (text.IsEmpty()) return;
  KeptNumber kept = KeptNumberOf(field);
  // The kept number is usable if it exists, is no percentage and was last shown in the unit being
  // left. Otherwise the text is the truth and is read in that unit. This covers a spread typed by
  // hand and one whose percent box was changed in between.
  if (!kept.kept || kept.percent || kept.shownUnit != from) {
    double mks = 0.0;
    if (!ReadNumber(QORCkeValueServices::AddUnitExtension(text, from), mks)) return;
    kept = KeptNumber();
    // Spreads are kept in a unit, not in MKS. Going through MKS also settles a text that names its
    // own unit: 1in typed in a panel showing mm is kept as 25.4 with the unit mm.
    kept.number = ToUnit(mks, from);
    kept.unit = from;
  }
  kept.shownUnit = to;
  // The conversion starts from the unit the number was first kept in, not from the one shown last.
  // After mm, in and mm again the two units are equal, and 0.5 comes back as exactly 0.5.
  ShowKeptNumber(field, QORPLMParmNumberTexts::Shown(InOtherUnit(kept.number, kept.unit, to)), kept);
}

void QORPLMParmEditPanel::ConvertListEntries(QORPLMParmValueList& list, const QORUnicodeString& from,
                                             const QORUnicodeString& to) {
  // The list gets two functions: one reads a text in the old unit as MKS, or gives nothing when it
  // is no number, and one writes an MKS number in the new unit. The magnitude is fetched once and
  // held by the second function for all entries.
  list.ShowAgain(
      [&from](const QORUnicodeString& text) {
        double mks = 0.0;
        if (!ReadNumber(QORCkeValueServices::AddUnitExtension(text, from), mks)) return std::optional<double>();
        return std::optional<double>(mks);
      },
      [&to, magnitude = GetMagnitude()](double mks) { return QORPLMParmNumberTexts::ShownInUnit(mks, to, magnitude); });
}

// Every number shown in the old unit is shown again in the new one, from the number it stands for,
// so that OK writes the quantity the user saw and a switch back shows the same digits.
void QORPLMParmEditPanel::OnDisplayUnitComboChangeCB(QORBaseUnknown*, QORSYPEventArgs*) {
  if (!HasMagnitude()) return;
  // Both symbols are copies. The old one is the unit the texts are written in now, and the call on
  // the next line already updates DisplayUnitSymbol, so the old unit has to come from
  // ShownUnitSymbol.
  const QORUnicodeString from = ShownUnitSymbol;
  const QORUnicodeString to = GetSelectedUnitSymbol();
  if (to == from) return;
  ConvertQuantity(NumberField::Value, from, to);
  ConvertQuantity(NumberField::MinimalValue, from, to);
  ConvertQuantity(NumberField::MaximalValue, from, to);
  // Percentages do not depend on the unit and are left alone. Their kept numbers go on naming the
  // old unit as the shown one, which GetKeptNumber uses to notice that they missed a switch.
  if (!TolerancePercent) {
    ConvertSpread(NumberField::ToleranceMin, from, to);
    ConvertSpread(NumberField::ToleranceMax, from, to);
  }
  if (!PrecisionPercent) {
    ConvertSpread(NumberField::PrecisionMin, from, to);
    ConvertSpread(NumberField::PrecisionMax, from, to);
  }
  ConvertListEntries(MultipleValueEntries, from, to);
  ConvertListEntries(AuthorizedValueEntries, from, to);
  // Changed once all texts are in the new unit. GetKeptNumber compares the unit recorded for each
  // spread with this one, so leaving it at the old symbol would make it refuse the numbers just
  // converted.
  ShownUnitSymbol = to;
}

// ---------------------------------------------------------------------------------------------
// Value lists

void QORPLMParmEditPanel::UpdateValueListControls(bool multipleValues) {
  // Sets the states of the value and both lists together, and needs all fourteen controls for it.
  // In a style without one of them the loaded entries stay valid and their controls keep the
  // states they have.
  if (!AllPresent(ValueChkBox, PlmParamValueEditor, AuthValueCheckBox, PlmParamAuthValueEditor, AddAuthValueBtn,
                  DeleteAuthValueBtn, DeleteAllAuthValueBtn, AuthValuesCombo, MultiValueCheckBox,
                  PlmParamMultiValueEditor, AddMultiValueBtn, DeleteMultiValueBtn, DeleteAllMultiValueBtn,
                  MutliValuesCombo))
    return;
  QORVidWidget* const authorizedEntry[] = {PlmParamAuthValueEditor, AddAuthValueBtn, AuthValuesCombo};
  QORVidWidget* const multipleEntry[] = {PlmParamMultiValueEditor, AddMultiValueBtn, DeleteMultiValueBtn,
                                         DeleteAllMultiValueBtn, MutliValuesCombo};
  // Multiple values replace the single value, so its box, editor and combo and the whole
  // authorized group are switched off. HasValue is not touched: the loading code and the add
  // handler set it.
  if (multipleValues) {
    Tick(ValueChkBox, false);
    ValueChkBox->SetEnableFlag(false);
    PlmParamValueEditor->SetEnableFlag(false);
    PlmParamValueEditor->Clear();
    Enable(BooleanCombo, false);
    Tick(AuthValueCheckBox, false);
    AuthValueCheckBox->SetEnableFlag(false);
    for (QORVidWidget* control : authorizedEntry)
      control->SetEnableFlag(false);
    DeleteAuthValueBtn->SetEnableFlag(false);
    DeleteAllAuthValueBtn->SetEnableFlag(false);
    Tick(MultiValueCheckBox, true);
    for (QORVidWidget* control : multipleEntry)
      control->SetEnableFlag(true);
    return;
  }
  // Without a value mode the parameter takes neither a value nor a list: nothing can be switched on.
  const bool takesValue = ValueMode == ValueMode::Single;
  // A parameter in single mode without a value keeps an enabled but unticked box, with which the
  // user can give it one. In a parameter without a value mode the box is disabled too.
  if (!HasValue) {
    PlmParamValueEditor->Clear();
    ValueChkBox->SetEnableFlag(takesValue);
    Tick(ValueChkBox, false);
  }
  const bool hasAuthorized = AuthValueList && QORIList_var(AuthValueList)->Size() > 0;
  Tick(AuthValueCheckBox, hasAuthorized);
  AuthValueCheckBox->SetEnableFlag(takesValue);
  for (QORVidWidget* control : authorizedEntry)
    control->SetEnableFlag(hasAuthorized);
  if (AuthValueTexts.Size() > 0) {
    DeleteAuthValueBtn->SetEnableFlag(true);
    DeleteAllAuthValueBtn->SetEnableFlag(true);
    PlmParamValueEditor->SetEnableFlag(false);
    // The value can only be chosen in the combo and cannot be taken away.
    ValueChkBox->SetEnableFlag(false);
    Tick(ValueChkBox, true);
  } else {
    DeleteAuthValueBtn->SetEnableFlag(false);
    DeleteAllAuthValueBtn->SetEnableFlag(false);
    // With no entries the value is typed, so the editor is open if there is a value, and the box
    // is enabled so that the value can be taken away.
    EnableValueEditorWhileValued();
    if (HasValue) {
      ValueChkBox->SetEnableFlag(true);
      Tick(ValueChkBox, true);
    }
  }
  Enable(BooleanCombo, HasValue);
  Tick(MultiValueCheckBox, false);
  for (QORVidWidget* control : multipleEntry)
    control->SetEnableFlag(false);
}

void QORPLMParmEditPanel::OnAddMultiValueClickCB(QORBaseUnknown*, QORSYPEventArgs*) {
  const QORUnicodeString entry = MultiValueText;
  // A refusal has already warned and emptied the entry editor, so nothing is left to do here.
  if (FAILED(CheckValueText(entry))) return;
  if (!AllPresent(MutliValuesCombo, PlmParamValueEditor, DeleteMultiValueBtn, DeleteAllMultiValueBtn)) return;
  const QORUnicodeString text = ListTextOf(entry);
  QORUnicodeString typed = entry;
  if (IsBooleanKind()) {
    typed = entry.Strip(2);
    typed.ToLower();
  }
  // Positions count from 1, so 0 means that the text is not in the list. The search uses the
  // converted text: in a panel showing mm, 1in is found as a duplicate of 25.4.
  const bool duplicate = MultipleValueEntries.Locate(text) != 0;
  // An empty text is a valid entry for a string parameter. For the other kinds it is passed over
  // without a warning.
  const bool emptyNumber = !IsStringKind() && typed.IsEmpty();
  if (!duplicate && !emptyNumber) {
    MultipleValueEntries.Append(text);
    // Once there is an entry the parameter's value is the list, so the single value is emptied and
    // its editor closed. HasValue is set because the list now counts as the value.
    PlmParamValueEditor->SetEnableFlag(false);
    SetPlmParamValueEditor(QORUnicodeString());
    PlmParamValueEditor->Clear();
    DeleteMultiValueBtn->SetEnableFlag(true);
    DeleteAllMultiValueBtn->SetEnableFlag(true);
    HasValue = true;
  }
  // The entry editor is emptied whether the value was added or not.
  MutliValuesCombo->SetSelectedIndex(0);
  SetPlmParamMultiValueEditor(QORUnicodeString());
}

void QORPLMParmEditPanel::OnDeleteMultiValueClickCB(QORBaseUnknown*, QORSYPEventArgs*) {
  if (!AllPresent(MutliValuesCombo, PlmParamValueEditor, DeleteMultiValueBtn, DeleteAllMultiValueBtn)) return;
  QORIList_var values(MultiValueList);
  const int line = MutliValuesCombo->GetSelectedIndex();
  if (values->Size() > 0 && line >= 0) {
    // The combo line counts from 0 and the list position from 1. The first line is selected after
    // the removal, so that repeated clicks on delete keep having a line to work on.
    MultipleValueEntries.Remove(line + 1);
    MutliValuesCombo->SetSelectedIndex(0);
  }
  // Tested after the removal, so the buttons go off with the last entry and also when the list was
  // empty from the start.
  if (values->Size() == 0) {
    DeleteMultiValueBtn->SetEnableFlag(false);
    DeleteAllMultiValueBtn->SetEnableFlag(false);
  }
}

void QORPLMParmEditPanel::OnDeleteAllMultiValueClickCB(QORBaseUnknown*, QORSYPEventArgs*) {
  if (!AllPresent(MutliValuesCombo, PlmParamValueEditor, DeleteMultiValueBtn, DeleteAllMultiValueBtn)) return;
  MultipleValueEntries.Clear();
  DeleteMultiValueBtn->SetEnableFlag(false);
  DeleteAllMultiValueBtn->SetEnableFlag(false);
}

void QORPLMParmEditPanel::OnAddAuthValueClickCB(QORBaseUnknown*, QORSYPEventArgs*) {
  const QORUnicodeString entry = AuthValueText;
  if (FAILED(CheckValueText(entry))) return;
  const QORUnicodeString text = ListTextOf(entry);
  // A duplicate is dropped without a warning. The value, the selected line and the tolerances stay
  // as they are, and the entry editor is emptied for the next text.
  if (AuthorizedValueEntries.Locate(text) != 0) {
    SetPlmParamAuthValueEditor(QORUnicodeString());
    return;
  }
  if (!AllPresent(AuthValuesCombo, PlmParamValueEditor, DeleteAuthValueBtn, DeleteAllAuthValueBtn)) return;
  // Only the first entry makes the value a choice; with entries there already the tolerances and
  // precisions are off and show what the parameter stores, which another entry must not wipe.
  const bool firstEntry = AuthValueTexts.Size() == 0;
  if (!IsStringKind()) {
    if (entry.IsEmpty()) return;
    // A value chosen from a list takes no tolerances or precisions.
    if (HasMagnitude() && firstEntry) UpdateTolerancePrecisionControls(false);
  }
  AuthorizedValueEntries.Append(text);
  // The new entry is the last line and becomes the selected one, so that the value follows it
  // below. With three entries the line is 2, which ShowSelectedAuthorizedValue reads as position
  // 3.
  AuthValuesCombo->SetSelectedIndex(AuthValuesCombo->GetLineCount() - 1);
  SetPlmParamAuthValueEditor(QORUnicodeString());
  PlmParamValueEditor->SetEnableFlag(false);
  SetPlmParamValueEditor(QORUnicodeString());
  // The first entry changes the value from typed to chosen, which needs the full update. That
  // update also resets the tolerances and precisions, so later entries just show the newly
  // selected line.
  if (firstEntry)
    UpdateValueControls(ChosenValueState);
  else
    ShowSelectedAuthorizedValue();
  DeleteAuthValueBtn->SetEnableFlag(true);
  DeleteAllAuthValueBtn->SetEnableFlag(true);
}

void QORPLMParmEditPanel::OnDeleteAuthValueClickCB(QORBaseUnknown*, QORSYPEventArgs*) {
  if (!AllPresent(AuthValuesCombo, PlmParamValueEditor, DeleteAuthValueBtn, DeleteAllAuthValueBtn)) return;
  QORIList_var values(AuthValueList);
  const int line = AuthValuesCombo->GetSelectedIndex();
  if (values->Size() > 0 && line >= 0) {
    // The line after the removed one does not become the choice: the first line does, and the
    // value changes to that entry below.
    AuthorizedValueEntries.Remove(line + 1);
    AuthValuesCombo->SetSelectedIndex(0);
  }
  if (values->Size() > 0) {
    // The value follows the line now selected, as a choice in the combo does; the tolerances and
    // precisions stay as they are.
    ShowSelectedAuthorizedValue();
    return;
  }
  // The last entry is gone and the value is typed again. It starts from the default text, not from
  // the entry just deleted, and the tolerances and precisions are enabled as percentages. HasValue
  // is not changed by this.
  FreeTheValue();
  SetPlmParamValueEditor(DefaultValueText);
  UpdateTolerancePrecisionControls(true);
  DeleteAuthValueBtn->SetEnableFlag(false);
  DeleteAllAuthValueBtn->SetEnableFlag(false);
}

void QORPLMParmEditPanel::OnDeleteAllAuthValueClickCB(QORBaseUnknown*, QORSYPEventArgs*) {
  if (!AllPresent(AuthValuesCombo, PlmParamValueEditor, DeleteAuthValueBtn, DeleteAllAuthValueBtn)) return;
  // Reaches the same end state as deleting the last single entry: a free value with the default
  // text, the spread group on and both delete buttons off.
  FreeTheValue();
  SetPlmParamValueEditor(DefaultValueText);
  UpdateTolerancePrecisionControls(true);
  AuthorizedValueEntries.Clear();
  DeleteAuthValueBtn->SetEnableFlag(false);
  DeleteAllAuthValueBtn->SetEnableFlag(false);
}

void QORPLMParmEditPanel::OnAuthValueChkBoxCB(QORBaseUnknown* sender, QORSYPEventArgs* args) {
  if (!AuthValueCheckBox) return;
  const bool ticked = IsTicked(AuthValueCheckBox);
  // Ticking the box just opens the entry controls. The value stays typed until the first entry is
  // added. Unticking with entries there removes them through the same handler as the button, so
  // the value becomes free again and the entries are lost.
  Enable(PlmParamAuthValueEditor, ticked);
  Enable(AddAuthValueBtn, ticked);
  Enable(AuthValuesCombo, ticked);
  // With no entry there is nothing to take away: the value, the tolerances and the group states
  // stay as they were.
  if (!ticked && AuthValueTexts.Size() > 0) OnDeleteAllAuthValueClickCB(sender, args);
}

// Another entry becomes the value; the tolerances and precisions stay as they are.
void QORPLMParmEditPanel::OnPlmParamAuthComboChangeCB(QORBaseUnknown*, QORSYPEventArgs*) {
  if (AuthValueTexts.Size() > 0) ShowSelectedAuthorizedValue();
}
