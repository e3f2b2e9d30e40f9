// The rules a journal follows in every front end: controls are looked up in the front-most frame
// that is not a message box and are shown and usable only when every widget they lie in is; user
// events refuse what a person could not do; fact expectations count what journal.md counts.
#include "Journal/Expectations.h"
#include "Journal/JournalSyntax.h"
#include "Journal/Session.h"
#include "Journal/UserEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zundrel {
namespace {

// Checks expectations and user events against a small live dialog instead of a full journal. The
// fixture loads this model, builds the dialog and makes the session current; a case then arranges
// the widgets, and one journal line is parsed and either evaluated or performed as a user event.
// Two tables cover controls and refusals, and the tests at the end pass hand-made facts to
// Evaluate. TearDown lets go of the widgets before it closes the session and then requires that
// the object account is empty.
constexpr const char* kModel = R"({"format": "zundrel-model", "version": 1,
  "root": {"id": "Part", "title": "Part", "parameters": [{"id": "Length", "type": "LengthParameter", "value": 0.1}]}})";

/// The command of one journal line, read as a journal after a `model` line.
JournalCommand LineCommand(const std::string& line) {
  // Commands such as expect are refused before a model is named, so a model line goes first and
  // the wanted command is the last one parsed. Nothing is loaded here; the line is only read.
  const ParsedJournal parsed = ParseJournal("model part.zmodel.json\n" + line + "\n", "rules.zjl");
  EXPECT_TRUE(parsed.Ok()) << parsed.error;
  // On a syntax error the failure is already recorded, and a default command keeps back() from
  // being called on an empty list.
  return parsed.Ok() ? parsed.commands.back() : JournalCommand{};
}

/// A session on a one-parameter part, with a dialog frame in front whose panel holds a group with an
/// editor in it, a check box and a combo of two lines.
class JournalRules : public testing::Test {
protected:
  void SetUp() override {
    std::string error;
    // The account is set up before the session is loaded, and TearDown asks it what is left once
    // the session has closed.
    account.emplace();
    session = Session::LoadText(kModel, "part.zmodel.json", qor::SessionSettings(), error);
    ASSERT_NE(session, nullptr) << error;
    // MakeUserEvent is handed a command but no session, unlike Check, which passes the session
    // explicitly.
    session->MakeCurrent(nullptr);
    QORCommand* father = session->Father();
    dialog = QORHandle<QORVidFraDialog>::Adopt(new QORVidFraDialog(father, "Panel"));
    panel = QORHandle<QORVidCtl>::Adopt(new QORVidCtl);
    // The editor lies inside the group, while the box and the combo hang directly on the panel.
    // Hiding or disabling the group therefore reaches the editor through its parent, without
    // touching the editor's own flags.
    group = QORHandle<QORVidWidget>::Adopt(new QORVidWidget(panel.get(), "Group"));
    editor = QORHandle<QORVidCtlLineEditor>::Adopt(new QORVidCtlLineEditor(group.get(), "Editor"));
    box = QORHandle<QORVidCtlCheckBox>::Adopt(new QORVidCtlCheckBox(panel.get(), "Box"));
    combo = QORHandle<QORVidCtlSimpleCombo>::Adopt(new QORVidCtlSimpleCombo(panel.get(), "Combo"));
    // The lines count from 0, so these are 0 and 1. Neither is selected, which the cases for none
    // and -1 rely on.
    combo->SetLine("first");
    combo->SetLine("second");
    dialog->SetStandardButtons(QORButtonOK | QORButtonCancel);
    dialog->SetApplicativeWidget(panel.get());
    dialog->SetVisibleFlag(true);
  }

  void TearDown() override {
    // The handles are dropped from the innermost widgets outwards, and before the session closes,
    // so that the fixture itself holds no object when the account is read.
    front = nullptr;
    combo = nullptr;
    box = nullptr;
    editor = nullptr;
    group = nullptr;
    panel = nullptr;
    dialog = nullptr;
    // TearDown also runs when the load in SetUp failed, and then there is no session to close.
    if (!session) return;
    session->Close();
    EXPECT_TRUE(account->Left().empty());
  }

  Verdict Check(const std::string& line, const std::vector<qor::Fact>& facts = {}) {
    // Left empty, this stands for a journal in which no reorder has been validated yet.
    const std::optional<ReorderAnswer> noReorder;
    return Evaluate(LineCommand(line).expectation, ExpectationContext{*session, facts, noReorder});
  }

public: // the case tables change them
  /// Shows a frame of kind T in front of the dialog; it stays open until the test ends.
  template <class T> void ShowInFront(const char* name) {
    auto* made = new T(session->Father(), name);
    made->SetAutoCloseFlag(false);
    // The fixture keeps one front frame; a second call would replace the handle to the first.
    front = QORHandle<QORVidFraWindow>::Adopt(made);
    front->SetVisibleFlag(true);
  }

  std::optional<ObjectAccount> account;
  std::unique_ptr<Session> session;
  QORHandle<QORVidFraDialog> dialog;
  QORHandle<QORVidCtl> panel;
  QORHandle<QORVidWidget> group;
  QORHandle<QORVidCtlLineEditor> editor;
  QORHandle<QORVidCtlCheckBox> box;
  QORHandle<QORVidCtlSimpleCombo> combo;
  QORHandle<QORVidFraWindow> front;
};

struct ControlCase {
  const char* name;
  // Runs after SetUp has shown the dialog, so it changes a panel that is already on display.
  std::function<void(JournalRules&)> arrange;
  const char* expectation;
  bool holds;
  friend void PrintTo(const ControlCase& c, std::ostream* out) { *out << c.name; }
};

class ControlExpectations : public JournalRules, public testing::WithParamInterface<ControlCase> {};

TEST_P(ControlExpectations, LookAsAPersonSees) {
  GetParam().arrange(*this);
  const Verdict verdict = Check(GetParam().expectation);
  EXPECT_EQ(verdict.holds, GetParam().holds) << "expected " << verdict.expected << ", found " << verdict.found;
}

void Nothing(JournalRules&) {}
void HideGroup(JournalRules& rules) {
  rules.group->SetVisibleFlag(false);
}
void DisableGroup(JournalRules& rules) {
  rules.group->SetEnableFlag(false);
}
void WindowInFront(JournalRules& rules) {
  rules.ShowInFront<QORVidFraWindow>("Other");
}
void MessageBoxInFront(JournalRules& rules) {
  rules.ShowInFront<QORVidFraMessageBox>("Notice");
}

// The state asked for is the one in effect, not the widget's own flag: disabling the group
// disables the editor but leaves it visible. With the window Other in front, Editor is not found
// and even enabled fails, whereas a message box is passed over and the dialog behind it is
// searched. Asking a check box for its lines fails as well.
INSTANTIATE_TEST_SUITE_P(
    Rules, ControlExpectations,
    testing::Values(ControlCase{"ShownAndUsable", Nothing, "expect Editor visible", true},
                    ControlCase{"HiddenWithItsGroup", HideGroup, "expect Editor hidden", true},
                    ControlCase{"DisabledWithItsGroup", DisableGroup, "expect Editor disabled", true},
                    ControlCase{"DisabledGroupLeavesItShown", DisableGroup, "expect Editor visible", true},
                    ControlCase{"FrontWindowThatIsNoDialog", WindowInFront, "expect Editor enabled", false},
                    ControlCase{"MessageBoxInFrontIsLookedThrough", MessageBoxInFront, "expect Editor enabled", true},
                    ControlCase{"NoLineSelectedIsNone", Nothing, "expect Combo selected none", true},
                    ControlCase{"NoLineSelectedIsMinusOne", Nothing, "expect Combo selected -1", true},
                    ControlCase{"ABoxIsNoCombo", Nothing, "expect Box lines", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct EventCase {
  const char* name;
  std::function<void(JournalRules&)> arrange;
  const char* event;
  const char* refusal; // "" when the event is made
  friend void PrintTo(const EventCase& c, std::ostream* out) { *out << c.name; }
};

class UserEventRefusals : public JournalRules, public testing::WithParamInterface<EventCase> {};

TEST_P(UserEventRefusals, RefuseWhatAPersonCouldNotDo) {
  GetParam().arrange(*this);
  // The refusal text is compared in full, and an empty string means that the event was made.
  EXPECT_EQ(MakeUserEvent(LineCommand(GetParam().event)), GetParam().refusal);
}

void TickBox(JournalRules& rules) {
  // The state is set directly on the widget, so the later tick is the first user event and meets a
  // box that is already ticked.
  rules.box->SetCheckState(1);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, UserEventRefusals,
    testing::Values(EventCase{"TypedInAShownEditor", Nothing, "type Editor \"12\"", ""},
                    EventCase{"EditorInAHiddenGroup", HideGroup, "type Editor \"12\"", "'Editor' is hidden"},
                    EventCase{"EditorInADisabledGroup", DisableGroup, "finish Editor", "'Editor' is disabled"},
                    EventCase{"BoxAlreadyTicked", TickBox, "tick Box", "'Box' is already ticked"},
                    EventCase{"LinePastTheEnd", Nothing, "choose Combo 2", "'Combo' has 2 lines: there is no line 2"},
                    EventCase{"ControlOfAnotherKind", Nothing, "click Combo",
                              "'Combo' is a QORVidCtlSimpleCombo, not a button"},
                    EventCase{"ControlOutsideTheFrontFrame", WindowInFront, "tick Box",
                              "the front-most frame 'Other' has no control 'Box'"}),
    [](const auto& info) { return std::string(info.param.name); });

qor::Fact Made(qor::FactKind kind, std::string path, std::string operation) {
  // Value initialization gives the members that are not set below defined contents.
  qor::Fact fact{};
  fact.kind = kind;
  fact.path = std::move(path);
  fact.operation = std::move(operation);
  return fact;
}

TEST_F(JournalRules, WritesCountTheModelsParametersOnly) {
  // The second write has no path and so belongs to no parameter of the model. It is left out of
  // the count: naming just the first operation holds, and naming both fails.
  const std::vector<qor::Fact> facts{Made(qor::FactKind::Write, "Part/Length", "SetValueFromText"),
                                     Made(qor::FactKind::Write, "", "SetAuthorizedValues")};
  EXPECT_TRUE(Check("expect writes SetValueFromText", facts).holds);
  EXPECT_FALSE(Check("expect writes SetValueFromText SetAuthorizedValues", facts).holds);
}

TEST_F(JournalRules, NotifiedNamesEveryNotificationInOrder) {
  const std::vector<qor::Fact> facts{Made(qor::FactKind::Notification, "", "ZundrelOKNotification"),
                                     Made(qor::FactKind::Notification, "", "ZundrelCancelNotification")};
  // Naming the last notification alone fails because the one before it goes unmentioned; without
  // facts, none holds.
  EXPECT_FALSE(Check("expect notified ZundrelCancelNotification", facts).holds);
  EXPECT_TRUE(Check("expect notified none").holds);
}

TEST_F(JournalRules, ReorderableFailsBeforeAnyValidation) {
  // Check passes no reorder answer. That differs from an answer listing nothing, so even none
  // fails here.
  EXPECT_FALSE(Check("expect reorderable none").holds);
}

} // namespace
} // namespace zundrel
