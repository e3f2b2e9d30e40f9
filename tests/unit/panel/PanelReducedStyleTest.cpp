// The panel with a style that lacks one control, or has an object of another class under its name:
// the operations that need the control do nothing, and the rest of the panel works.
#include "PanelModels.h"
#include "PanelResources.h"
#include "PanelSession.h"

#include <functional>

namespace {

struct ReducedCase {
  const char* name;
  const char* control;
  Change change;
  const char* path;
  std::function<void(PanelSession&)> check;
};

void PrintTo(const ReducedCase& reduced, std::ostream* out) {
  *out << reduced.name;
}

class PanelReducedStyle : public ::testing::TestWithParam<ReducedCase> {
protected:
  static void SetUpTestSuite() { LoadZundrelModule(); }
};

TEST_P(PanelReducedStyle, WorksWithoutTheControl) {
  const ReducedCase& reduced = GetParam();
  ReducedResources resources(reduced.control, reduced.change);
  const std::size_t first = qor::FactCount();
  PanelSession session(PanelTestModel, reduced.path, resources.Dir());
  ASSERT_NE(session.Panel(), nullptr);
  EXPECT_EQ(FactTexts(qor::FactKind::EventError, first), std::vector<std::string>());
  reduced.check(session);
  session.Close();
}

double LowerLimit(PanelSession& session, const char* path, int& mode) {
  double min = 0.0, max = 0.0;
  int maxMode = 0;
  session.Parameter(path)->GetLimits(min, mode, max, maxMode);
  return min;
}

const ReducedCase ReducedCases[] = {
    {"WithoutTheIncludedBoxTheLowerLimitKeepsItsLoadedMode", "MinimalIncludedChkBox", Change::Remove, "Part/Length",
     [](PanelSession& session) {
       // The lower-limit group is incomplete: neither switched off nor on, so its box stays as the
       // style made it while the limit itself is shown and written back unchanged.
       EXPECT_EQ(session.Editor("PlmParamMinimalValueEditor").GetDisplayText().Utf8(), "1");
       EXPECT_TRUE(session.Editor("PlmParamMinimalValueEditor").GetEnableFlag());
       EXPECT_EQ(session.Button("MinimalValueChkBox").GetCheckState(), 0);
       session.Ok();
       int mode = 0;
       EXPECT_DOUBLE_EQ(LowerLimit(session, "Part/Length", mode), 0.001);
       EXPECT_EQ(mode, 1);
     }},
    {"WithoutTheLowerLimitBoxAFinishedLowerLimitGetsTheDefaultText", "MinimalValueChkBox", Change::Remove,
     "Part/Length",
     [](PanelSession& session) {
       session.TypeAndFinish("PlmParamMinimalValueEditor", "5");
       EXPECT_EQ(session.Editor("PlmParamMinimalValueEditor").GetDisplayText().Utf8(), "0");
     }},
    {"ABooleanComboThatIsNoComboIsMissing", "BooleanCombo", Change::MakeLabel, "Part/Visible",
     [](PanelSession& session) {
       // The Boolean layout needs its combo: the value stays in the value editor and the limits are
       // left as the style made them.
       QORVidCtlLineEditor& value = session.Editor("PlmParamValueEditor");
       EXPECT_TRUE(value.GetVisibleFlag());
       EXPECT_EQ(value.GetDisplayText().Utf8(), "LiteralsNLS/true");
       EXPECT_TRUE(session.Find<QORVidGPLabel>("BooleanCombo")->GetVisibleFlag());
       EXPECT_TRUE(session.Button("MinimalValueChkBox").GetEnableFlag());
       // Without the combo no line is chosen, which OK reads as true.
       session.Ok();
       QORIValue_var written;
       ASSERT_TRUE(SUCCEEDED(session.Parameter("Part/Visible")->GetValue(written)));
       EXPECT_EQ(written->ValueAsText().Utf8(), "LiteralsNLS/true");
     }},
    {"WithoutTheUnitComboTypedNumbersStayInTheShownUnit", "DisplayUnitCombo", Change::Remove, "Part/Length",
     [](PanelSession& session) {
       EXPECT_EQ(session.Editor("PlmParamValueEditor").GetDisplayText().Utf8(), "12.5");
       session.TypeAndFinish("PlmParamValueEditor", "25");
       EXPECT_EQ(session.Editor("PlmParamValueEditor").GetDisplayText().Utf8(), "25");
       session.TypeAndFinish("PlmParamValueEditor", "1in");
       EXPECT_EQ(session.Editor("PlmParamValueEditor").GetDisplayText().Utf8(), "25.4");
     }},
    {"WithoutOnePercentBoxTheTolerancesAreShownButNotSwitched", "PlmParamToleranceMaxPercentChkBox", Change::Remove,
     "Part/Length",
     [](PanelSession& session) {
       // OK writes the tolerances back, so they are loaded and shown whether or not their boxes are there.
       EXPECT_EQ(session.Editor("PlmParamToleranceMinEditor").GetDisplayText().Utf8(), "0.1");
       EXPECT_EQ(session.Editor("PlmParamToleranceMaxEditor").GetDisplayText().Utf8(), "0.2");
       // The tolerances are absolute; ticking the remaining box changes nothing, so a tolerance above
       // 100 is still accepted as an absolute one.
       session.SetCheck("PlmParamToleranceMinPercentChkBox", true);
       const std::size_t first = qor::FactCount();
       session.TypeAndFinish("PlmParamToleranceMinEditor", "150");
       EXPECT_EQ(FactTexts(qor::FactKind::Warning, first), std::vector<std::string>());
       EXPECT_EQ(session.Editor("PlmParamToleranceMinEditor").GetDisplayText().Utf8(), "150");
     }},
    {"WithoutOneListButtonTheListControlsKeepTheirLoadedStates", "DeleteAllMultiValueBtn", Change::Remove, "Part/Slot",
     [](PanelSession& session) {
       // The authorized values are loaded and chosen from, but the list controls are not switched:
       // the authorized box keeps the tick the load gave it, and stays off.
       EXPECT_EQ(session.Combo("AuthValuesCombo").GetLineCount(), 2);
       EXPECT_EQ(session.Combo("AuthValuesCombo").GetSelectedIndex(), 1);
       EXPECT_EQ(session.Editor("PlmParamValueEditor").GetDisplayText().Utf8(), "20");
       EXPECT_EQ(session.Button("AuthValueCheckBox").GetCheckState(), 1);
       EXPECT_FALSE(session.Button("AuthValueCheckBox").GetEnableFlag());
       EXPECT_TRUE(session.Button("DeleteMultiValueBtn").GetEnableFlag());
     }},
};

INSTANTIATE_TEST_SUITE_P(Panel, PanelReducedStyle, ::testing::ValuesIn(ReducedCases),
                         [](const ::testing::TestParamInfo<ReducedCase>& info) { return info.param.name; });

} // namespace
