// The panel's texts: every label, check box and button is given the catalog text keyed by its
// name, and every key the panel uses is defined in each shipped locale.
#include "PanelModels.h"
#include "PanelSession.h"

namespace {

// These names are looked up through PanelSession::Button, which throws when a control is absent or
// is not a QORVidCtlButton. Check boxes and push buttons can share the list because both give
// their text through GetLabel.
const char* const LabelledControls[] = {"ValueChkBox",
                                        "MaximalValueChkBox",
                                        "MaximalIncludedChkBox",
                                        "MinimalValueChkBox",
                                        "MinimalIncludedChkBox",
                                        "PlmParamToleranceMinPercentChkBox",
                                        "PlmParamToleranceMaxPercentChkBox",
                                        "PlmParamPrecisionMinPercentChkBox",
                                        "PlmParamPrecisionMaxPercentChkBox",
                                        "MultiValueCheckBox",
                                        "AuthValueCheckBox",
                                        "AddMultiValueBtn",
                                        "DeleteMultiValueBtn",
                                        "DeleteAllMultiValueBtn",
                                        "AddAuthValueBtn",
                                        "DeleteAuthValueBtn",
                                        "DeleteAllAuthValueBtn"};

// Plain labels are kept apart because they are QORVidGPLabel widgets, read with GetText rather
// than GetLabel.
const char* const TextLabels[] = {"PlmParamGeneralInfo",  "PlmParamTitle",        "PlmParamRole",
                                  "PlmParamName",         "PlmParamDescription",  "PlmParamValuesAndLimits",
                                  "PlmParamUnitDisplay",  "PlmParamToleranceMin", "PlmParamToleranceMax",
                                  "PlmParamPrecisionMin", "PlmParamPrecisionMax"};

// Keys that name no control, so the label test can't reach them. Only the locale test checks them.
const char* const MessageKeys[] = {
    "PanelTitle",        "ErrorValueFormat", "ErrorTolNegative",   "ErrorTolPercent", "ErrorPrecisionFormat",
    "ErrorPrecNegative", "ErrorPrecPercent", "ErrorRoleNotUnique", "ErrorTolSet",     "ErrorPrecSet",
    "ErrorTolMinMax",    "ErrorPrecMinMax",  "ErrorPrecTolMin",    "ErrorPrecTolMax", "ErrorTolMaxValue"};

class PanelTexts : public ::testing::Test {
protected:
  static void SetUpTestSuite() { LoadZundrelModule(); }
  // The locale test makes a local settings object current through its address. KeysSession returns
  // a static one, so pointing back to it keeps the next test off settings that ended with that
  // test's body.
  void TearDown() override { qor::SetCurrentSessionSettings(&KeysSession()); }
};

// Under the "keys" locale a catalog text reads as its catalog and key, so ValueChkBox must show
// "QORPLMParmEditPanel/ValueChkBox". A control that was given no text, or the text of another key,
// fails here without any wording being compared.
TEST_F(PanelTexts, EveryLabelCheckBoxAndButtonShowsTheTextKeyedByItsName) {
  PanelSession session(PanelTestModel, "Part/Length");
  // PanelSession reports a failed opening but leaves the panel null instead of throwing, so the
  // test has to stop here before it asks for controls.
  ASSERT_NE(session.Panel(), nullptr);
  for (const char* name : LabelledControls)
    EXPECT_EQ(session.Button(name).GetLabel().Utf8(), std::string("QORPLMParmEditPanel/") + name);
  for (const char* name : TextLabels)
    EXPECT_EQ(session.Find<QORVidGPLabel>(name)->GetText().Utf8(), std::string("QORPLMParmEditPanel/") + name);
}

TEST_F(PanelTexts, EveryKeyIsWordedInEachLocale) {
  qor::SessionSettings settings; // current until TearDown
  qor::SetCurrentSessionSettings(&settings);
  for (const char* locale : {"en", "fr"}) {
    // The settings object is already current and is changed in place, so the lookups below follow
    // the new locale without another SetCurrentSessionSettings call.
    settings.locale = locale;
    // The three lists are joined so that each locale is checked for 17 + 11 + 15 = 43 keys.
    std::vector<const char*> all(std::begin(LabelledControls), std::end(LabelledControls));
    all.insert(all.end(), std::begin(TextLabels), std::end(TextLabels));
    all.insert(all.end(), std::begin(MessageKeys), std::end(MessageKeys));
    for (const char* key : all)
      EXPECT_FALSE(QORMsgCatalog::BuildMessage("QORPLMParmEditPanel", key).IsEmpty()) << locale << " " << key;
  }
}

} // namespace
