// OK on a panel the user did not touch writes back what the parameter holds, bit for bit, with the
// shipped style and with a style that lacks any one of its controls: a control that is missing
// never makes OK change what it would have shown.
#include "PanelResources.h"
#include "PanelSession.h"
#include "ParameterSnapshot.h"

namespace {

/// Numbers that 9 decimals in the display unit would round, and every kind of value and list.
constexpr const char* UntouchedModel = R"({
  "format": "zundrel-model",
  "version": 1,
  "root": {
    "id": "Part",
    "title": "Part",
    "parameters": [
      { "id": "Length", "type": "LengthParameter", "title": "Length", "role": "Overall", "value": 0.0123456,
        "displayUnit": "in", "min": { "value": 0.01, "mode": 3 }, "max": { "value": 0.1, "mode": 2 },
        "tolerances": { "min": 0.0001, "max": 0.123456789012, "percent": false },
        "precisions": { "min": 0.00001, "max": 0.0001234567891, "percent": false } },
      { "id": "Slot", "type": "LengthParameter", "title": "Slot", "value": 0.0123456789, "displayUnit": "km",
        "authorized": [0.01, 0.0123456789, 0.02], "tolerances": { "min": 0.1, "max": 0.3, "percent": false } },
      { "id": "Spans", "type": "LengthParameter", "valueMode": 2, "displayUnit": "ft",
        "multiple": [0.001, 0.0254, 1.5e-13], "tolerances": { "min": 1, "max": 2, "percent": false } },
      { "id": "Bare", "type": "LengthParameter", "min": { "value": 5, "mode": 0 },
        "tolerances": { "min": 1, "max": 2, "percent": false } },
      { "id": "Turn", "type": "AngleParameter", "value": 0.5235987755982988, "displayUnit": "rad",
        "max": { "value": 3.141592653589793, "mode": 1 } },
      { "id": "Visible", "type": "BooleanParameter", "role": "Shown", "value": false },
      { "id": "Material", "type": "StringParameter", "value": "Brass", "authorized": ["Steel", "Brass"],
        "min": { "value": 2, "mode": 1 }, "tolerances": { "min": 3, "max": 4, "percent": true } },
      { "id": "Count", "type": "IntegerParameter", "value": 1, "tolerances": { "min": 1, "max": 2, "percent": false } },
      { "id": "Ratio", "type": "RealParameter", "value": 1e-10, "min": { "value": -0.123456789012345, "mode": 1 },
        "tolerances": { "min": 5, "max": 10, "percent": true }, "precisions": { "min": 1e-12, "max": 2e-12, "percent": true } },
      { "id": "Steps", "type": "RealParameter", "value": 0.25, "authorized": [0.25, 0.123456789012345, 1e-10] }
    ],
    "children": [],
    "publications": []
  }
})";

// Each entry is "Part/" and the id of a parameter in UntouchedModel. A parameter added to the
// model is not exercised until its path is listed here too.
const char* const Parameters[] = {"Part/Length",  "Part/Slot",     "Part/Spans", "Part/Bare",  "Part/Turn",
                                  "Part/Visible", "Part/Material", "Part/Count", "Part/Ratio", "Part/Steps"};

// Runs one complete session for each parameter: open the panel, take a snapshot, press OK, take a
// second snapshot and compare. The model text is loaded anew each time, so one parameter's OK
// can't affect the next. A panel that does not open ends the whole function, and the parameters
// after it are not tried.
void OpenAndOkEach(const std::filesystem::path& resources) {
  for (const char* path : Parameters) {
    SCOPED_TRACE(path);
    // Counted before the session opens, so that warnings and errors recorded while the panel is
    // being filled are caught as well as those from OK.
    const std::size_t first = qor::FactCount();
    PanelSession session(UntouchedModel, path, resources);
    ASSERT_NE(session.Panel(), nullptr);
    // The snapshot copies plain numbers and strings and keeps no handle on the model. The
    // parameter handle itself is gone at the end of this statement, so the object count that the
    // session checks on closing is not disturbed.
    const ParameterSnapshot before = Snapshot(*session.Parameter(path));
    session.Ok();
    // Unchanged values are not enough: an OK that was refused with a warning would also leave the
    // parameter as it was. The two empty fact lists and the notification below tell that case from
    // a real write.
    EXPECT_EQ(FactTexts(qor::FactKind::Warning, first), std::vector<std::string>());
    EXPECT_EQ(FactTexts(qor::FactKind::EventError, first), std::vector<std::string>());
    // The notification is kept by the father command, which the session holds until it closes, so
    // it can still be read after OK.
    EXPECT_EQ(session.LastNotification(), "ZundrelOKNotification");
    // The parameter is looked up again by its path, so this reads what the model holds after OK.
    const ParameterSnapshot after = Snapshot(*session.Parameter(path));
    // The comparison alone decides the result. Differences only words the failure message.
    EXPECT_TRUE(before == after) << Differences(before, after);
  }
}

class PanelUntouchedOk : public ::testing::Test {
protected:
  static void SetUpTestSuite() { LoadZundrelModule(); }
};

TEST_F(PanelUntouchedOk, WithTheShippedStyleWritesBackWhatIsStored) {
  OpenAndOkEach(qor::DefaultResourceDir());
}

// The test parameter is the name of the control to leave out of the style. Suite set-up belongs to
// a fixture class, so this one loads the module itself instead of relying on PanelUntouchedOk.
class PanelUntouchedOkReduced : public ::testing::TestWithParam<const char*> {
protected:
  static void SetUpTestSuite() { LoadZundrelModule(); }
};

TEST_P(PanelUntouchedOkReduced, WithoutOneControlWritesBackWhatIsStored) {
  // The reduced folder is removed by this object's destructor, so it has to outlive the sessions
  // opened below. Its constructor also fails the test if the style has no control of that name,
  // which keeps a misspelt entry from passing as a removed control.
  ReducedResources resources(GetParam(), Change::Remove);
  OpenAndOkEach(resources.Dir());
}

// A control is matched by the whole second word of its style line, so removing PlmParamTitle
// leaves PlmParamTitleEditor in place, and each needs its own entry. With 45 controls and 10
// parameters, the reduced suite opens 450 panels.
const char* const Controls[] = {"PlmParamTitleEditor",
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
                                "PlmParamGeneralInfo",
                                "PlmParamTitle",
                                "PlmParamRole",
                                "PlmParamName",
                                "PlmParamDescription",
                                "PlmParamValuesAndLimits",
                                "PlmParamUnitDisplay",
                                "PlmParamToleranceMin",
                                "PlmParamToleranceMax",
                                "PlmParamPrecisionMin",
                                "PlmParamPrecisionMax",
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
// Adding or dropping an entry stops the build until the number is changed too, so the list can't
// shrink unnoticed.
static_assert(std::size(Controls) == 45, "every named control of the style");

// The control's name becomes the last part of the test's name, so a failure names the missing
// control and one case can be run alone with a filter. GoogleTest accepts only letters, digits and
// underscores here, and no duplicates, so each entry above must be unique.
INSTANTIATE_TEST_SUITE_P(Panel, PanelUntouchedOkReduced, ::testing::ValuesIn(Controls),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
