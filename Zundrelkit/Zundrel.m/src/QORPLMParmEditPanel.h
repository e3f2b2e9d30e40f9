// The edit panel: the working copy of one parameter's entries, shown in the edit command's frame.
#pragma once

#include "CommandFramework.h"
#include "ParameterModel.h"
#include "QORPLMParmModes.h"
#include "QORPLMParmStoredFields.h"
#include "QORPLMParmValueList.h"

#include <array>
#include <optional>
#include <vector>

/// Shows one parameter and keeps its entries while the user edits them; it never writes to the
/// parameter (the edit command applies the entries on OK). Controls come from the style
/// "QORPLMParmEditPanel.QORSYPStyle"; a control the style lacks is a null member, and every
/// operation that needs it does nothing.
class QORPLMParmEditPanel : public QORVidCtl {
public:
  /// `parent` and `name` are not used (the frame takes the panel as its applicative widget). A
  /// null parameter ends the construction in the platform's null-handle error, raised by the load.
  QORPLMParmEditPanel(QORVidWidget* parent, const QORString& name, const QORIPLMParameter_var& parameter);
  ~QORPLMParmEditPanel() override;

  static QORMetaClass* MetaObject();
  QORMetaClass* GetMetaObject() const override;
  const char* IsA() const override;
  int IsAKindOf(const char* name) const override;
  /// "MOXPPRResPLMParamConfigCtl" for level 0 or less, else the widget base's answer for level - 1.
  const char* GetResourceFilename(int level) const override;

  // Getters of the 13 text properties.
  const QORUnicodeString& GetPlmParamTitleEditor() const { return TitleText; }
  const QORUnicodeString& GetPlmParamRoleEditor() const { return RoleText; }
  const QORUnicodeString& GetPlmParamNameEditor() const { return NameText; }
  const QORUnicodeString& GetPlmParamDescriptionEditor() const { return DescriptionText; }
  const QORUnicodeString& GetPlmParamValueEditor() const { return ValueText; }
  const QORUnicodeString& GetPlmParamMinimalValueEditor() const { return MinimalValueText; }
  const QORUnicodeString& GetPlmParamMaximalValueEditor() const { return MaximalValueText; }
  const QORUnicodeString& GetPlmParamMultiValueEditor() const { return MultiValueText; }
  const QORUnicodeString& GetPlmParamAuthValueEditor() const { return AuthValueText; }
  const QORUnicodeString& GetPlmParamToleranceMinEditor() const { return ToleranceMinText; }
  const QORUnicodeString& GetPlmParamToleranceMaxEditor() const { return ToleranceMaxText; }
  const QORUnicodeString& GetPlmParamPrecisionMinEditor() const { return PrecisionMinText; }
  const QORUnicodeString& GetPlmParamPrecisionMaxEditor() const { return PrecisionMaxText; }

  // Setters of the 13 text properties: a new text is stored and announced to the bound editor.
  void SetPlmParamTitleEditor(const QORUnicodeString& text);
  void SetPlmParamRoleEditor(const QORUnicodeString& text);
  void SetPlmParamNameEditor(const QORUnicodeString& text);
  void SetPlmParamDescriptionEditor(const QORUnicodeString& text);
  void SetPlmParamValueEditor(const QORUnicodeString& text);
  void SetPlmParamMinimalValueEditor(const QORUnicodeString& text);
  void SetPlmParamMaximalValueEditor(const QORUnicodeString& text);
  void SetPlmParamMultiValueEditor(const QORUnicodeString& text);
  void SetPlmParamAuthValueEditor(const QORUnicodeString& text);
  void SetPlmParamToleranceMinEditor(const QORUnicodeString& text);
  void SetPlmParamToleranceMaxEditor(const QORUnicodeString& text);
  void SetPlmParamPrecisionMinEditor(const QORUnicodeString& text);
  void SetPlmParamPrecisionMaxEditor(const QORUnicodeString& text);

  // What the edit command reads on OK.
  bool GetHasValue() const { return HasValue; }
  bool IsTolerancePercent() const { return TolerancePercent; }
  bool IsPrecisionPercent() const { return PrecisionPercent; }
  LimitMode& GetMinimalLimitMode() { return MinimalLimitMode; }
  LimitMode& GetMaximalLimitMode() { return MaximalLimitMode; }
  QORBaseUnknown_var& GetMultiValueList() { return MultiValueList; }
  QORBaseUnknown_var& GetAuthValueList() { return AuthValueList; }
  /// The lists' entries as shown, entry i for item i of the list above: the texts their value
  /// objects hold, read without asking each object.
  const QORListValQORUnicodeString& GetMultiValueTexts() const { return MultiValueTexts; }
  const QORListValQORUnicodeString& GetAuthValueTexts() const { return AuthValueTexts; }
  /// The selected line of AuthValuesCombo, -1 without the combo.
  int GetSelectedAuthValueIndex() const;
  /// The selected line of BooleanCombo, -1 without the combo.
  int GetSelectedBooleanIndex() const;
  /// DisplayUnitSymbol, first brought up to date from DisplayUnitCombo ("" without a magnitude;
  /// unchanged when no line, unit list or unit is there; the load's display unit until then).
  const QORUnicodeString& GetSelectedUnitSymbol();

  /// The number texts that OK reads.
  enum class NumberField { Value, MinimalValue, MaximalValue, ToleranceMin, ToleranceMax, PrecisionMin, PrecisionMax };
  /// The stored number behind a number text while the text is still the one the panel made from
  /// it (by the load or a unit switch); false once the text was typed or replaced. Values and
  /// limits are MKS; tolerances and precisions are what the parameter is to store: a percentage,
  /// or an absolute number in the unit GetSelectedUnitSymbol gives.
  bool GetKeptNumber(NumberField field, double& number);
  /// The same for entry `position` (from 1) of the multiple values or the authorized values (MKS).
  bool GetKeptMultipleValue(int position, double& number) const;
  bool GetKeptAuthorizedValue(int position, double& number) const;
  /// Whether the user can change the tolerances and precisions: a type that takes them, a single
  /// value typed in the value editor, and their editors there and enabled.
  bool CanEditTolerancesAndPrecisions() const;
  /// The fields the user changed since the load, by StoredField: the entries no longer say what
  /// the load showed (numbers compared as the numbers they stand for, in whatever unit they are
  /// shown; list entries edited; another line, unit, mode or percent box).
  ChangedFields GetChangedFields();

  // Event handlers, bound by the style through the introspection meta-class.
  void OnValueChkBoxCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnMinimalValueChkBoxCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnMaximalValueChkBoxCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnMinimalIncludedChkBoxCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnMaximalIncludedChkBoxCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamToleranceMinPercentChkBoxCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamToleranceMaxPercentChkBoxCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamPrecisionMinPercentChkBoxCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamPrecisionMaxPercentChkBoxCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnAddMultiValueClickCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnDeleteMultiValueClickCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnDeleteAllMultiValueClickCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnAuthValueChkBoxCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnAddAuthValueClickCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnDeleteAuthValueClickCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnDeleteAllAuthValueClickCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamTitleEditCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamRoleEditCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamRoleEditFinishCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamDescriptionEditCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamValueEditCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamMinimalValueEditCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamMaximalValueEditCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamMultiValueEditCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamAuthValueEditCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamToleranceMinEditCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamToleranceMaxEditCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamPrecisionMinEditCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamPrecisionMaxEditCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamAuthComboChangeCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamValueEditFinishCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamMinimalValueEditFinishCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamMaximalValueEditFinishCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamToleranceMinEditFinishCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamToleranceMaxEditFinishCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamPrecisionMinEditFinishCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnPlmParamPrecisionMaxEditFinishCB(QORBaseUnknown* sender, QORSYPEventArgs* args);
  /// A new display unit rewrites every number text shown in the old unit into the new one.
  void OnDisplayUnitComboChangeCB(QORBaseUnknown* sender, QORSYPEventArgs* args);

private:
  // Controls and group states.
  void RetrieveControls();
  void UpdateValueControls(int state);
  void UpdateMinimalValueControls(bool on);
  void UpdateMaximalValueControls(bool on);
  void UpdateTolerancePrecisionControls(bool on);
  void DisableAllControls();

  // Loading.
  void LoadParameter();
  void FillBooleanCombo();
  void LoadNumberList(QORIList& list);
  void LoadValueList(const QORListValQORUnicodeString& texts);
  /// Appends `entryAt(1)` to `entryAt(count)` (each a text and the number it was made from, if
  /// any) to the list of the value mode and selects the line to show (LoadNumberList and
  /// LoadValueList).
  template <class EntryAt> void LoadValueEntries(int count, EntryAt entryAt);
  void FillDisplayUnitCombo();

  // Value lists.
  void UpdateValueListControls(bool multipleValues);

  // Entry checks: S_OK when accepted, E_FAIL (after a warning) when refused.
  HRESULT CheckValueText(const QORUnicodeString& text);
  HRESULT CheckToleranceText(const QORUnicodeString& text);
  HRESULT CheckPrecisionText(const QORUnicodeString& text);

  using TextSetter = void (QORPLMParmEditPanel::*)(const QORUnicodeString& text);
  using TextCheck = HRESULT (QORPLMParmEditPanel::*)(const QORUnicodeString& text);

  /// ValueText shows the selected authorized value, with the number it stands for.
  void ShowSelectedAuthorizedValue();
  /// ValueText shows the stored value, which is not among its authorized values.
  void ShowStoredValue();
  /// After the last authorized value is gone the value is typed again, and can be taken away.
  void FreeTheValue();

  /// One limit's controls, text, mode and operations.
  struct Limit {
    QORVidCtlLineEditor* editor;
    QORVidCtlCheckBox* valueBox;
    QORVidCtlCheckBox* includedBox;
    const QORUnicodeString& text;
    LimitMode& mode;
    TextSetter setText;
  };
  Limit MinimalLimit();
  Limit MaximalLimit();
  void UpdateLimitControls(const Limit& limit, bool on);
  void OnLimitBoxChanged(const Limit& limit);
  void OnIncludedBoxChanged(const Limit& limit);
  void OnLimitEditFinished(const Limit& limit);

  /// One pair of percent boxes (tolerances or precisions) with its flag and texts.
  struct PercentPair {
    QORVidCtlCheckBox* minBox;
    QORVidCtlCheckBox* maxBox;
    bool& percent;
    const QORUnicodeString& minText;
    const QORUnicodeString& maxText;
    TextSetter setMinText;
    TextSetter setMaxText;
    const char* percentKey;
  };
  PercentPair TolerancePair();
  PercentPair PrecisionPair();
  void OnPercentBoxChanged(const PercentPair& pair, QORVidCtlCheckBox* read, QORVidCtlCheckBox* other);

  // Shared steps of the handlers.
  void StoreText(QORUnicodeString& member, const QORUnicodeString& text, const char* property);
  void CaptureEditedText(QORSYPEventArgs* args, TextSetter setText);
  void FinishSpreadText(const QORUnicodeString& text, TextCheck check, TextSetter setText);
  bool IsRoleTakenBySibling(const QORUnicodeString& role);
  void ClearAuthorizedValues();
  void EnableValueEditorWhileValued();

  // Steps of the load.
  void ShowInitialStates();
  void ResetValueAndLimits();
  void LoadIdentity();
  void LoadTextLikeKinds();
  void LoadTypedSection();
  QORUnicodeString LookupName();
  QORUnicodeString LoadDisplaySymbol();
  QORIList_var LoadMultipleValues();
  QORIList_var LoadSingleValue(const QORUnicodeString& displaySymbol);
  void ShowTypedValue(const QORUnicodeString& text);
  void LoadListEntries(const QORIList_var& list);
  void LoadLimits(const QORUnicodeString& displaySymbol);
  QORUnicodeString DefaultTextOfType();
  void LoadTolerances();
  void LoadPrecisions();

  // Kinds and numbers.
  bool IsKindOf(const char* typeName) const;
  bool IsBooleanKind() const { return IsKindOf("Boolean"); }
  bool IsStringKind() const { return IsKindOf("String"); }
  bool IsFormattedString() const;
  /// A kind whose values are numbers: a magnitude, Real or Integer.
  bool IsNumberKind() const { return HasMagnitude() || IsKindOf("Real"); }
  QORICkeMagnitude_var GetMagnitude() const;
  bool HasMagnitude() const { return GetMagnitude() != nullptr; }
  bool TakesTolerancesAndPrecisions() const;
  /// The twelve controls of the tolerances and precisions: four editors, four labels, four percent boxes.
  std::array<QORVidWidget*, 12> TolerancePrecisionGroup() const;
  bool IsToleranceGroupComplete() const;
  /// The selected unit's symbol, or the magnitude's default unit's when none is known: the unit
  /// in which the panel's number texts are typed and shown.
  QORUnicodeString TypingUnitSymbol();
  /// `value` (MKS) in the unit `symbol` of the magnitude.
  double ToUnit(double value, const QORUnicodeString& symbol) const;
  QORUnicodeString UnitForm(const QORUnicodeString& text);
  QORUnicodeString NarrowForm(const QORUnicodeString& text) const;
  QORUnicodeString ListTextOf(const QORUnicodeString& entry);
  /// A stored number as the panel shows it: MKS numbers of a magnitude in the shown unit.
  QORUnicodeString ShownText(double number, const QORUnicodeString& unitSymbol) const;
  /// `value`, a number in the unit `from`, in the unit `to`.
  double InOtherUnit(double value, const QORUnicodeString& from, const QORUnicodeString& to) const;

  /// The stored number behind a number text, and how the text shows it.
  struct KeptNumber {
    bool kept = false;
    /// Values and limits: MKS. Tolerances and precisions: as stored, in `unit` when absolute.
    double number = 0.0;
    QORUnicodeString unit;
    /// The unit the text shows the number in.
    QORUnicodeString shownUnit;
    bool percent = false;
  };
  KeptNumber& KeptNumberOf(NumberField field) { return KeptNumbers[static_cast<std::size_t>(field)]; }
  const QORUnicodeString& FieldText(NumberField field) const;
  /// Through the field's setter, which forgets the kept number.
  void SetFieldText(NumberField field, const QORUnicodeString& text);
  /// Sets the field's text and keeps the number it was made from (the setter forgets it first).
  void ShowKeptNumber(NumberField field, const QORUnicodeString& text, const KeptNumber& kept);
  /// Shows a loaded tolerance or precision and keeps it.
  void ShowSpread(NumberField field, double number, bool percent);
  // A unit switch rewrites a text from the number it stands for, never from its rounded digits.
  void ConvertQuantity(NumberField field, const QORUnicodeString& from, const QORUnicodeString& to);
  void ConvertSpread(NumberField field, const QORUnicodeString& from, const QORUnicodeString& to);
  void ConvertListEntries(QORPLMParmValueList& list, const QORUnicodeString& from, const QORUnicodeString& to);

  QORUnicodeString TitleText;
  QORUnicodeString RoleText;
  QORUnicodeString NameText;
  QORUnicodeString DescriptionText;
  QORUnicodeString ValueText;
  QORUnicodeString MinimalValueText;
  QORUnicodeString MaximalValueText;
  QORUnicodeString MultiValueText;
  QORUnicodeString AuthValueText;
  QORUnicodeString ToleranceMinText;
  QORUnicodeString ToleranceMaxText;
  QORUnicodeString PrecisionMinText;
  QORUnicodeString PrecisionMaxText;

  QORVidCtlLineEditor* PlmParamTitleEditor = nullptr;
  QORVidCtlLineEditor* PlmParamRoleEditor = nullptr;
  QORVidCtlLineEditor* PlmParamNameEditor = nullptr;
  QORVidCtlLineEditor* PlmParamDescriptionEditor = nullptr;
  QORVidCtlLineEditor* PlmParamValueEditor = nullptr;
  QORVidCtlLineEditor* PlmParamMinimalValueEditor = nullptr;
  QORVidCtlLineEditor* PlmParamMaximalValueEditor = nullptr;
  QORVidCtlLineEditor* PlmParamMultiValueEditor = nullptr;
  QORVidCtlLineEditor* PlmParamAuthValueEditor = nullptr;
  QORVidCtlLineEditor* PlmParamToleranceMinEditor = nullptr;
  QORVidCtlLineEditor* PlmParamToleranceMaxEditor = nullptr;
  QORVidCtlLineEditor* PlmParamPrecisionMinEditor = nullptr;
  QORVidCtlLineEditor* PlmParamPrecisionMaxEditor = nullptr;
  QORVidCtlCheckBox* ValueChkBox = nullptr;
  QORVidCtlCheckBox* MaximalValueChkBox = nullptr;
  QORVidCtlCheckBox* MaximalIncludedChkBox = nullptr;
  QORVidCtlCheckBox* MinimalValueChkBox = nullptr;
  QORVidCtlCheckBox* MinimalIncludedChkBox = nullptr;
  QORVidCtlCheckBox* PlmParamToleranceMinPercentChkBox = nullptr;
  QORVidCtlCheckBox* PlmParamToleranceMaxPercentChkBox = nullptr;
  QORVidCtlCheckBox* PlmParamPrecisionMinPercentChkBox = nullptr;
  QORVidCtlCheckBox* PlmParamPrecisionMaxPercentChkBox = nullptr;
  QORVidCtlCheckBox* MultiValueCheckBox = nullptr;
  QORVidCtlCheckBox* AuthValueCheckBox = nullptr;
  QORVidGPLabel* PlmParamGeneralInfo = nullptr;
  QORVidGPLabel* PlmParamTitle = nullptr;
  QORVidGPLabel* PlmParamRole = nullptr;
  QORVidGPLabel* PlmParamName = nullptr;
  QORVidGPLabel* PlmParamDescription = nullptr;
  QORVidGPLabel* PlmParamValuesAndLimits = nullptr;
  QORVidGPLabel* PlmParamUnitDisplay = nullptr;
  QORVidGPLabel* PlmParamToleranceMin = nullptr;
  QORVidGPLabel* PlmParamToleranceMax = nullptr;
  QORVidGPLabel* PlmParamPrecisionMin = nullptr;
  QORVidGPLabel* PlmParamPrecisionMax = nullptr;
  QORVidCtlButton* AddMultiValueBtn = nullptr;
  QORVidCtlButton* DeleteMultiValueBtn = nullptr;
  QORVidCtlButton* DeleteAllMultiValueBtn = nullptr;
  QORVidCtlButton* AddAuthValueBtn = nullptr;
  QORVidCtlButton* DeleteAuthValueBtn = nullptr;
  QORVidCtlButton* DeleteAllAuthValueBtn = nullptr;
  QORVidCtlSimpleCombo* MutliValuesCombo = nullptr;
  QORVidCtlSimpleCombo* AuthValuesCombo = nullptr;
  QORVidCtlSimpleCombo* BooleanCombo = nullptr;
  QORVidCtlSimpleCombo* DisplayUnitCombo = nullptr;

  QORIPLMParameter_var Parameter;
  QORUnicodeString DefaultValueText;
  QORUnicodeString CurrentAuthValueText;
  QORIType_var ParameterType;
  QORBaseUnknown_var Magnitude;
  // Qualified: the member bears the name of its type.
  ::ValueMode ValueMode = ::ValueMode::None;
  QORListValQORUnicodeString MultiValueTexts;
  QORListValQORUnicodeString AuthValueTexts;
  QORBaseUnknown_var MultiValueList;
  QORBaseUnknown_var AuthValueList;
  QORListValQORBaseUnknown_var* DisplayUnits = nullptr;
  QORUnicodeString DisplayUnitSymbol;
  bool HasValue = false;
  bool TolerancePercent = true;
  bool PrecisionPercent = true;
  double MinimalValue = 0.0;
  double MaximalValue = 0.0;
  LimitMode MinimalLimitMode = LimitMode::None;
  LimitMode MaximalLimitMode = LimitMode::None;
  double ToleranceMin = 0.0;
  double ToleranceMax = 0.0;
  double PrecisionMin = 0.0;
  double PrecisionMax = 0.0;
  /// The unit symbol the number texts are shown in now (the load's display symbol, then each unit
  /// the user chooses).
  QORUnicodeString ShownUnitSymbol;
  /// By NumberField.
  std::array<KeptNumber, 7> KeptNumbers;
  /// The two value lists as wholes, over the members above.
  QORPLMParmValueList MultipleValueEntries{MutliValuesCombo, MultiValueTexts, MultiValueList, "MultiVal"};
  QORPLMParmValueList AuthorizedValueEntries{AuthValuesCombo, AuthValueTexts, AuthValueList, "AuthVal"};
  /// The authorized value the load selected, for a style without AuthValuesCombo.
  int LoadedAuthValueLine = -1;
  /// The value's own number, to find it among its authorized values.
  std::optional<double> CurrentValueNumber;

  /// What the load showed, to tell which fields the user changed since.
  struct LoadedEntries {
    std::array<KeptNumber, 7> numbers;
    std::array<QORUnicodeString, 7> texts;
    bool hasValue = false;
    int booleanLine = -1;
    LimitMode minimalMode = LimitMode::None;
    LimitMode maximalMode = LimitMode::None;
    bool tolerancePercent = true;
    bool precisionPercent = true;
    QORUnicodeString unitSymbol;
  };
  LoadedEntries Loaded;
  void RememberLoadedEntries();
  bool IsNumberFieldChanged(NumberField field) const;
};
