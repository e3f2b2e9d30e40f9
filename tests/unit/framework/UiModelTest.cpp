// The UI toolkit model: user events checked as a person could make them, program changes that run
// no handler, delayed destruction, message boxes and handlers whose target is gone.
#include "FrameworkTestSupport.h"

#include "ObjectModel/QORClassDefinition.h"

#include <algorithm>

namespace {

using zundrel_test::FactTexts;

/// Counts the events it receives.
class EventCounter : public QORBaseUnknown {
  QOR_DECLARE_CLASS(EventCounter)
  void OnEvent(QORBaseUnknown*, QORSYPEventArgs* args) {
    ++count;
    // Kept only to be compared with a known widget. It owns nothing and may dangle once that
    // widget is gone, so it must not be dereferenced.
    lastOrigin = args ? args->GetOrigin() : nullptr;
  }
  int count = 0;
  QORBaseUnknown* lastOrigin = nullptr;
};
QOR_DEFINE_CLASS(EventCounter, QORBaseUnknown, QORClassKindImplementation)

/// Binds `event` of `widget` to `counter` through a weak reference, as style-made handlers do.
void Bind(QORVidWidget& widget, const QORSYPEvent& event, EventCounter& counter) {
  auto* handler = new QORSYPWRefMethEventHandler<EventCounter>(&EventCounter::OnEvent, EventCounter::MetaObject());
  // Does not keep the counter alive; whoever calls Bind must hold it for as long as events are to
  // be counted.
  handler->SetTarget(&counter);
  widget.AddHandler(event, handler);
  // The widget holds its own reference by now, so the creation reference is given up here and the
  // handler goes with the widget.
  handler->Release();
}

/// Refuses "!" and lets everything else in.
class NoBang : public QORVidValidator {
public:
  int ValidateCharacter(unsigned int code) override { return code == '!' ? Invalid : Acceptable; }
};

/// Refuses "!" and any text with more than two digits; a text ending in a space is Intermediate,
/// which FixUp mends by cutting the spaces at its end.
class TwoDigits : public QORVidValidator {
public:
  int ValidateCharacter(unsigned int code) override { return code == '!' ? Invalid : Acceptable; }
  int ValidateText(const QORUnicodeString& text) override {
    const std::string& bytes = text.Utf8();
    // Counting bytes is enough: in UTF-8 the bytes of a character beyond ASCII are all 0x80 or
    // above and cannot pass for a digit. "a1b2c3" has three digits and is Invalid.
    if (std::count_if(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; }) > 2) return Invalid;
    // The test for an empty text must come first, since back() on an empty string is undefined. An
    // empty text is Acceptable.
    return !bytes.empty() && bytes.back() == ' ' ? Intermediate : Acceptable;
  }
  void FixUp(QORUnicodeString& text) override { text = text.Strip(1); }
};

/// A shown dialog frame holding a panel with one control of each kind, each bound to a counter.
class UiModelTest : public zundrel_test::FrameworkSession {
protected:
  // One counter receives the events of all the controls, so a test reads a total and uses
  // lastOrigin to tell who came last. RejectButtonClicked is not bound here; a test that needs it
  // binds it itself.
  void SetUp() override {
    FrameworkSession::SetUp();
    counter = QORHandle<EventCounter>::Adopt(new EventCounter);
    frame = QORHandle<QORVidFraDialog>::Adopt(new QORVidFraDialog(session, "Frame"));
    panel = QORHandle<QORVidCtl>::Adopt(new QORVidCtl);
    editor = QORHandle<QORVidCtlLineEditor>::Adopt(new QORVidCtlLineEditor(panel.get(), "Editor"));
    box = QORHandle<QORVidCtlCheckBox>::Adopt(new QORVidCtlCheckBox(panel.get(), "Box"));
    combo = QORHandle<QORVidCtlSimpleCombo>::Adopt(new QORVidCtlSimpleCombo(panel.get(), "Combo"));
    Bind(*editor, QORVidCtlLineEditor::TextEdited(), *counter);
    Bind(*editor, QORVidCtlLineEditor::EditingFinished(), *counter);
    Bind(*box, QORVidCtlButton::CheckStateChanged(), *counter);
    Bind(*combo, QORVidCtlBaseCombo::SelectionChanged(), *counter);
    Bind(*frame, QORVidFraDialog::AcceptButtonClicked(), *counter);
    // The two lines get the indexes 0 and 1, so 2 is the first index that cannot be chosen.
    combo->SetLine("first");
    combo->SetLine("second");
    frame->SetStandardButtons(QORButtonOK | QORButtonCancel);
    frame->SetApplicativeWidget(panel.get());
    frame->SetVisibleFlag(true);
  }

  // The handles are emptied before the session goes down. Left to the fixture's destructor, the
  // widgets would be released only after TearDown, when their session is already over.
  void TearDown() override {
    editor = nullptr;
    box = nullptr;
    combo = nullptr;
    panel = nullptr;
    frame = nullptr;
    counter = nullptr;
    FrameworkSession::TearDown();
  }

public: // the case tables spoil them
  QORHandle<EventCounter> counter;
  QORHandle<QORVidFraDialog> frame;
  QORHandle<QORVidCtl> panel;
  QORHandle<QORVidCtlLineEditor> editor;
  QORHandle<QORVidCtlCheckBox> box;
  QORHandle<QORVidCtlSimpleCombo> combo;
};

struct UnreachableCase {
  const char* name;
  // Runs on the finished fixture, after the frame is shown, and makes its controls unreachable in
  // one way.
  std::function<void(UiModelTest&)> spoil;
  const char* reason;
  friend void PrintTo(const UnreachableCase& c, std::ostream* out) { *out << c.name; }
};

class UnreachableControls : public UiModelTest, public ::testing::WithParamInterface<UnreachableCase> {
protected:
  void Spoil() { GetParam().spoil(*this); }
};

TEST_P(UnreachableControls, RefuseEveryUserEventAndRunNoHandler) {
  Spoil();
  // All four events are tried before anything is checked, so an event that wrongly got through
  // would also show in the counter and the states below.
  const std::vector<qor::UserEventResult> results = {qor::UserType(*editor, "text"), qor::UserFinish(*editor),
                                                     qor::UserSetCheck(*box, true), qor::UserChoose(*combo, 1)};
  for (const auto& result : results) {
    EXPECT_FALSE(result.done);
    EXPECT_NE(result.reason.find(GetParam().reason), std::string::npos) << result.reason;
  }
  // A refusal must leave no trace: no handler has run, the editor is still empty and the box
  // unchecked.
  EXPECT_EQ(counter->count, 0);
  EXPECT_EQ(editor->GetDisplayText(), QORUnicodeString());
  EXPECT_EQ(box->GetCheckState(), 0);
}

// The last three cases leave the controls themselves alone and change what holds them. The reason
// then names the parent: the frame by its name, the panel, which was given none, by its class.
INSTANTIATE_TEST_SUITE_P(
    Framework, UnreachableControls,
    ::testing::Values(UnreachableCase{"DisabledControls",
                                      [](UiModelTest& t) {
                                        t.editor->SetEnableFlag(false);
                                        t.box->SetEnableFlag(false);
                                        t.combo->SetEnableFlag(false);
                                      },
                                      "is disabled"},
                      UnreachableCase{"HiddenControls",
                                      [](UiModelTest& t) {
                                        t.editor->SetVisibleFlag(false);
                                        t.box->SetVisibleFlag(false);
                                        t.combo->SetVisibleFlag(false);
                                      },
                                      "is hidden"},
                      UnreachableCase{"DisabledParent", [](UiModelTest& t) { t.panel->SetEnableFlag(false); },
                                      "(its parent a QORVidCtl) is disabled"},
                      UnreachableCase{"ClosedFrame", [](UiModelTest& t) { t.frame->SetVisibleFlag(false); },
                                      "(its parent Frame) is hidden"},
                      UnreachableCase{"OutsideEveryFrame",
                                      [](UiModelTest& t) { t.frame->SetApplicativeWidget(nullptr); },
                                      "is in no open frame"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiModelTest, TypingGoesThroughTheValidatorAndTheMaximumLengthThenRaisesOneEvent) {
  // The temporary handle lets go at the end of this statement; from then on the editor's reference
  // keeps the validator.
  editor->SetValidator(QORHandle<QORVidValidator>::Adopt(new NoBang).get());
  editor->SetMaxLength(5);
  // Each "!" is refused and the keys after it still count: a, b, c, é and f make five characters,
  // then g and h find the editor full. The limit counts characters, as é takes two bytes.
  ASSERT_TRUE(qor::UserType(*editor, "ab!cé!fgh").done);
  EXPECT_EQ(editor->GetDisplayText(), QORUnicodeString("abcéf"));
  // One call of UserType raises one event, however many keys it holds.
  EXPECT_EQ(counter->count, 1);
  EXPECT_EQ(counter->lastOrigin, static_cast<QORBaseUnknown*>(editor.get()));
}

TEST_F(UiModelTest, TypingAsksTheValidatorAboutEachKeyAndTheTextItMakes) {
  auto validator = QORHandle<QORVidValidator>::Adopt(new TwoDigits);
  editor->SetValidator(validator.get());
  // The "!" fails the character check. The 3 would make "a1b2c3" with three digits and is dropped,
  // d gives "a1b2cd", and the 4 is dropped for the same reason as the 3.
  ASSERT_TRUE(qor::UserType(*editor, "a1!b2c3d4").done);
  EXPECT_EQ(editor->GetDisplayText(), QORUnicodeString("a1b2cd"));

  // A text ending in a space is only Intermediate, yet it is accepted: a person must be able to
  // type on from it.
  EXPECT_TRUE(qor::ValidatorAccepts(validator.get(), "a1b2 "));
  EXPECT_FALSE(qor::ValidatorAccepts(validator.get(), "1 2 3"));
  // Has no digit at all, so ValidateText alone would let it in; the character check is what
  // refuses it.
  EXPECT_FALSE(qor::ValidatorAccepts(validator.get(), "a!"));
  EXPECT_TRUE(qor::ValidatorAccepts(nullptr, "1!2!3"));
}

TEST_F(UiModelTest, AViewsTextThatTheTypingRuleRefusesIsRefused) {
  editor->SetValidator(QORHandle<QORVidValidator>::Adopt(new TwoDigits).get());
  editor->SetMaxLength(6);
  // A text handed over whole is taken or refused whole. "123" has a digit too many and "abcdefg"
  // is one character over the limit; neither is cut to fit, as UserType would do.
  EXPECT_FALSE(qor::UserTextChanged(*editor, "123").done);
  EXPECT_FALSE(qor::UserTextChanged(*editor, "abcdefg").done);
  EXPECT_EQ(counter->count, 0);
  EXPECT_EQ(editor->GetDisplayText(), QORUnicodeString());
  EXPECT_TRUE(qor::UserTextChanged(*editor, "ab12").done);
  EXPECT_EQ(editor->GetDisplayText(), QORUnicodeString("ab12"));
  EXPECT_EQ(counter->count, 1);
}

TEST_F(UiModelTest, FinishingHandsATextThatIsNotAcceptableToFixUp) {
  editor->SetValidator(QORHandle<QORVidValidator>::Adopt(new TwoDigits).get());
  ASSERT_TRUE(qor::UserType(*editor, "ab  ").done);
  EXPECT_EQ(editor->GetDisplayText(), QORUnicodeString("ab  "));
  // Finishing finds "ab  " Intermediate and has FixUp cut the spaces. The second finish finds "ab"
  // Acceptable and leaves it alone.
  ASSERT_TRUE(qor::UserFinish(*editor).done);
  EXPECT_EQ(editor->GetDisplayText(), QORUnicodeString("ab"));
  ASSERT_TRUE(qor::UserFinish(*editor).done);
  EXPECT_EQ(editor->GetDisplayText(), QORUnicodeString("ab"));
}

TEST_F(UiModelTest, TextSetByTheProgramIsCutToTheMaximumLength) {
  qor::RunEvent([] {}); // announces the widgets built so far
  editor->SetMaxLength(5);
  // The literal is split because a hex escape takes in every hex digit that follows, and f is one.
  // The text before the split is five characters in six bytes, and it is kept whole.
  editor->SetDisplayText("abcd\xC3\xA9"
                         "fgh");
  EXPECT_EQ(editor->GetDisplayText(), QORUnicodeString("abcd\xC3\xA9"));
  // Lowering the limit cuts the text already in the editor at once, not only the next one set.
  editor->SetMaxLength(3);
  EXPECT_EQ(editor->GetDisplayText(), QORUnicodeString("abc"));
  // Zero means no limit. It does not bring back what was cut.
  editor->SetMaxLength(0);
  editor->SetDisplayText("no limit now");
  EXPECT_EQ(editor->GetDisplayText(), QORUnicodeString("no limit now"));
  // The three changes are the first text, the cut to "abc" and the last text; lifting the limit
  // changes no text and tells the view nothing.
  EXPECT_EQ(view.CountChanges("Editor", qor::WidgetChange::Text), 3);
  EXPECT_EQ(counter->count, 0);
}

struct DialogAnswerCase {
  const char* name;
  bool autoClose;
  bool accept;
  friend void PrintTo(const DialogAnswerCase& c, std::ostream* out) { *out << c.name; }
};

class DialogAnswer : public UiModelTest, public ::testing::WithParamInterface<DialogAnswerCase> {};

TEST_P(DialogAnswer, ClosesTheFrameOnlyWhenItClosesItself) {
  frame->SetAutoCloseFlag(GetParam().autoClose);
  // The fixture binds only the accept event, so without this the two Cancel cases would count
  // nothing.
  Bind(*frame, QORVidFraDialog::RejectButtonClicked(), *counter);
  const qor::UserEventResult result = GetParam().accept ? qor::UserAccept(*frame) : qor::UserReject(*frame);
  ASSERT_TRUE(result.done) << result.reason;
  EXPECT_EQ(counter->count, 1);
  // The handler runs once in every case; whether the frame then stays visible, in front and
  // unreported as hidden depends on the automatic closing alone, not on the button.
  EXPECT_EQ(frame->GetVisibleFlag(), !GetParam().autoClose);
  EXPECT_EQ(qor::FrontDialog(), GetParam().autoClose ? nullptr : frame.get());
  EXPECT_EQ(view.hidden, GetParam().autoClose ? std::vector<std::string>{"Frame"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Framework, DialogAnswer,
                         ::testing::Values(DialogAnswerCase{"AutoClosingOk", true, true},
                                           DialogAnswerCase{"AutoClosingCancel", true, false},
                                           DialogAnswerCase{"StayingOk", false, true},
                                           DialogAnswerCase{"StayingCancel", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiModelTest, UserEventsRaiseTheirOwnEventOnly) {
  ASSERT_TRUE(qor::UserSetCheck(*box, true).done);
  EXPECT_EQ(box->GetCheckState(), 1);
  ASSERT_TRUE(qor::UserChoose(*combo, 1).done);
  EXPECT_EQ(combo->GetSelectedIndex(), 1);
  ASSERT_TRUE(qor::UserFinish(*editor).done);
  ASSERT_TRUE(qor::UserAccept(*frame).done);
  // One event each from the box, the combo, the finished editor and the frame. A control raising a
  // second event, such as TextEdited on finishing, would make it more.
  EXPECT_EQ(counter->count, 4);
  EXPECT_EQ(counter->lastOrigin, static_cast<QORBaseUnknown*>(frame.get()));
}

TEST_F(UiModelTest, RefusesWhatNoPersonCouldDo) {
  // Set by the program, which runs no handler; checking the box again would then change nothing,
  // so the user event is refused.
  box->SetCheckState(1);
  EXPECT_FALSE(qor::UserSetCheck(*box, true).done);
  EXPECT_FALSE(qor::UserChoose(*combo, 2).done);
  frame->SetButtonEnableFlag(QORButtonOK, false);
  EXPECT_FALSE(qor::UserAccept(*frame).done);
  EXPECT_EQ(counter->count, 0);
}

TEST_F(UiModelTest, ProgramChangesRunNoHandlerAndAreToldToTheView) {
  qor::RunEvent([] {}); // announces the widgets built so far
  box->SetCheckState(1);
  editor->SetDisplayText("set by the program");
  combo->SetSelectedIndex(0);
  combo->RemoveLine(0);
  EXPECT_EQ(counter->count, 0);
  EXPECT_EQ(view.CountChanges("Box", qor::WidgetChange::Check), 1);
  EXPECT_EQ(view.CountChanges("Editor", qor::WidgetChange::Text), 1);
  EXPECT_EQ(view.CountChanges("Combo", qor::WidgetChange::Lines), 1);
  EXPECT_EQ(view.CountChanges("Combo", qor::WidgetChange::Selection), 2);
  EXPECT_EQ(combo->GetSelectedIndex(), -1);
  EXPECT_EQ(view.shown, std::vector<std::string>{"Frame"});
}

TEST_F(UiModelTest, DelayedDestructionHidesAndDetachesAtOnceAndReleasesWhenTheEventIsOver) {
  QORVidCtlLineEditor* doomed = editor.detach(); // its creation reference goes to the request
  const QORBaseUnknown_WR watch(doomed);
  qor::RunEvent([&] {
    doomed->RequestDelayedDestruction();
    EXPECT_FALSE(doomed->GetVisibleFlag());
    EXPECT_EQ(doomed->GetParentWidget(), nullptr);
    EXPECT_EQ(qor::FindWidget(*frame, "Editor"), nullptr);
    // Hidden, detached and no longer found, yet still alive: code further up in the same event may
    // go on using the pointer until the event is over.
    EXPECT_FALSE(watch.IsGone());
  });
  EXPECT_TRUE(watch.IsGone());

  QORVidCtlCheckBox* atOnce = box.detach();
  const QORBaseUnknown_WR watchBox(atOnce);
  atOnce->RequestDelayedDestruction(); // no event in progress
  // With no event to wait for, the release happens inside the call, so atOnce must not be used
  // after it.
  EXPECT_TRUE(watchBox.IsGone());
}

TEST_F(UiModelTest, AnEventWhoseTargetIsGoneCallsNothing) {
  counter = nullptr; // the handler only held it weakly
  // The box is checked as usual; the handler finds its target gone and does nothing, and that
  // counts neither as a failed check nor as an error.
  ASSERT_TRUE(qor::UserSetCheck(*box, true).done);
  EXPECT_TRUE(FactTexts(qor::FactKind::CheckFailure).empty());
  EXPECT_TRUE(FactTexts(qor::FactKind::EventError).empty());
}

TEST_F(UiModelTest, AnAutoClosingMessageBoxIsRecordedShownAndReleasedAfterTheEvent) {
  QORBaseUnknown_WR watch;
  qor::RunEvent([&] {
    auto* box = new QORVidFraMessageBox(session, "MessageBox"); // it releases itself once closed
    watch = box;
    box->SetStandardButtons(QORButtonClose);
    box->SetTitle("Title");
    box->SetText("Something happened");
    box->SetActionIcon(QORVidFraWindow::Warning);
    // Must be set before the box is shown: the showing call then returns with the box already
    // closed, as the next check confirms.
    box->SetAutoCloseFlag(true);
    box->SetVisibleFlag(true);
    EXPECT_FALSE(box->GetVisibleFlag());
  });
  EXPECT_TRUE(watch.IsGone());
  EXPECT_EQ(view.boxes, std::vector<std::string>{"Something happened"});
  EXPECT_EQ(view.boxOpenWhileShown, 2u); // the dialog frame and the box
  ASSERT_EQ(FactTexts(qor::FactKind::MessageBox), std::vector<std::string>{"Something happened"});
  // The log holds facts of other kinds too, so they are skipped. The assertion above makes sure
  // that one message box is there, so the loop cannot pass by checking nothing.
  for (std::size_t i = 0; i < qor::FactCount(); ++i) {
    if (qor::FactAt(i).kind != qor::FactKind::MessageBox) continue;
    EXPECT_EQ(qor::FactAt(i).title, "Title");
    EXPECT_EQ(qor::FactAt(i).icon, 3);
  }
  // Only the fixture's own frame is still open; the box did not stay in the list.
  EXPECT_EQ(qor::OpenFrames().size(), 1u);
}

TEST_F(UiModelTest, FrontDialogAndLookupFollowTheShownFrames) {
  EXPECT_EQ(qor::FrontDialog(), frame.get());
  EXPECT_EQ(qor::FindWidget(*frame, "Combo"), combo.get());
  EXPECT_EQ(qor::KindOf(*combo), qor::WidgetKind::Combo);
  frame->SetVisibleFlag(false);
  // Hiding the only frame leaves no dialog in front, although the frame object still exists and
  // the fixture still holds it.
  EXPECT_EQ(qor::FrontDialog(), nullptr);
  EXPECT_EQ(view.hidden, std::vector<std::string>{"Frame"});
}

} // namespace
