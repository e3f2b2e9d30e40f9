// A parameter port opens read-only: every control the user could act on is switched off, labels
// stay as they are; a style that lacks one of those controls leaves the panel as loaded.
#include "PanelModels.h"
#include "PanelResources.h"
#include "PanelSession.h"

namespace {

// Both tests open the published length of PanelTestModel through its publication path,
// "Part#PublishedLength", and then read the enable flags of the panel's controls. The first uses
// the full style and walks this table of names; the second takes one of these controls out of the
// style and samples three of the others. The names are looked up as written, so the spelling
// "MutliValuesCombo" has to stay as it is.
const char* const InteractiveControls[] = {"PlmParamTitleEditor",
                                           "PlmParamRoleEditor",
                                           "PlmParamNameEditor",
                                           "PlmParamDescriptionEditor",
                                           "PlmParamValueEditor",
                                           "PlmParamMinimalValueEditor",
                                           "PlmParamMaximalValueEditor",
                                           "PlmParamMultiValueEditor",
                                           "PlmParamAuthValueEditor",
                                           "PlmParamToleranceMinEditor",
                                           "PlmParamToleranceMaxEditor",
                                           "PlmParamPrecisionMinEditor",
                                           "PlmParamPrecisionMaxEditor",
                                           "ValueChkBox",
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
                                           "DeleteAllAuthValueBtn",
                                           "MutliValuesCombo",
                                           "AuthValuesCombo",
                                           "BooleanCombo",
                                           "DisplayUnitCombo"};

class PanelPort : public ::testing::Test {
protected:
  // GoogleTest runs this once, ahead of the suite's first test, so the module is loaded before a
  // session opens a panel.
  static void SetUpTestSuite() { LoadZundrelModule(); }
};

TEST_F(PanelPort, ShowsThePointedParameterWithEveryInteractiveControlOff) {
  PanelSession session(PanelTestModel, "Part#PublishedLength");
  ASSERT_NE(session.Panel(), nullptr);
  // The target, Part/Length, stores 0.0125 and is displayed in mm: 0.0125 * 1000 gives 12.5, so
  // this text shows that the publication led to its parameter.
  EXPECT_EQ(session.Editor("PlmParamValueEditor").GetDisplayText().Utf8(), "12.5");
  for (const char* name : InteractiveControls) {
    // The table mixes editors, boxes, buttons and combos, so the lookup asks for their common base
    // class.
    const QORVidWidget* control = session.Find<QORVidWidget>(name);
    // A name that is not found ends the test before the null pointer is used, while a control
    // still on is only recorded and the loop goes on to the rest.
    ASSERT_NE(control, nullptr) << name;
    EXPECT_FALSE(control->GetEnableFlag()) << name;
  }
  // This label is not in the table; it would fail here if the panel were switched off as a whole.
  EXPECT_TRUE(session.Find<QORVidGPLabel>("PlmParamTitle")->GetEnableFlag());
  EXPECT_TRUE(session.Find<QORVidGPLabel>("PlmParamUnitDisplay")->GetVisibleFlag());
}

TEST_F(PanelPort, WithoutOneButtonNothingIsSwitchedOff) {
  // Declared before the session, the reduced resources are destroyed after it.
  ReducedResources resources("DeleteAllAuthValueBtn", Change::Remove);
  PanelSession session(PanelTestModel, "Part#PublishedLength", resources.Dir());
  ASSERT_NE(session.Panel(), nullptr);
  // These three controls are still in the style, so a switch-off that covered just the controls it
  // found would fail here.
  EXPECT_TRUE(session.Editor("PlmParamTitleEditor").GetEnableFlag());
  EXPECT_TRUE(session.Editor("PlmParamValueEditor").GetEnableFlag());
  EXPECT_TRUE(session.Button("ValueChkBox").GetEnableFlag());
}

} // namespace
