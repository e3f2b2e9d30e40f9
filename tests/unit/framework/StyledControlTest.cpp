// Styled controls: a test control with a style, two properties and three handlers, built inside a
// command's dialog frame and driven by user events; styles that are missing, malformed or name
// what the control's meta-class does not declare.
#include "FrameworkTestSupport.h"

#include "ObjectModel/QORClassDefinition.h"
#include "Platform/ClassDictionary.h"

namespace {

using zundrel_test::FactTexts;

/// A control with the text properties "Name" and "Note" and the handlers OnNameEditCB, OnApplyCB
/// and OnFlagCB, styled by the style given to its constructor.
class ZTestPanel : public QORVidCtl {
  QOR_DECLARE_CLASS(ZTestPanel)

  explicit ZTestPanel(const char* style = "ZTestPanel.QORSYPStyle") {
    // The result is kept, not checked here, so a test can also build a panel from a bad style and
    // look at what is left of it. The member initializers have run by now, so the style already
    // finds "nothing yet" in _note.
    styleResult = SetCustomStyle(style, "Default", "");
  }

  const QORUnicodeString& GetNameText() const { return _name; }
  const QORUnicodeString& GetNoteText() const { return _note; }
  // The name passed on must equal the one in the builder's property table, since it is what the
  // bound editors are refreshed by.
  void SetNameText(const QORUnicodeString& text) { SetAndAnnounce(_name, text, "Name"); }
  void SetNoteText(const QORUnicodeString& text) { SetAndAnnounce(_note, text, "Note"); }

  // Takes the text from whichever line editor raised the event, so the handler needs no control
  // name. An origin of another class leaves _name as it was; args itself must not be null.
  void OnNameEditCB(QORBaseUnknown*, QORSYPEventArgs* args) {
    auto* editor = QORSysDynamicCast<QORVidCtlLineEditor>(QORVidCtlLineEditor::MetaObject(), args->GetOrigin(),
                                                          QORVidCtlLineEditor::ClassName());
    if (editor) _name = editor->GetDisplayText(); // captured, not announced back
  }
  // Goes through the setter, unlike OnNameEditCB, so the editor bound to "Note" follows. With
  // _name "Bracket" the note becomes "applied Bracket".
  void OnApplyCB(QORBaseUnknown*, QORSYPEventArgs*) { SetNoteText(QORUnicodeString("applied ") + _name); }
  void OnFlagCB(QORBaseUnknown*, QORSYPEventArgs*) {
    // Counted before the failure below, so a failing call is counted too.
    ++flagEvents;
    if (!failOnFlag) return;
    // The handle is left null on purpose: using it raises the error that the test looks for, and
    // ValidateText is not reached.
    QORHandle<QORVidValidator> none;
    none->ValidateText("unreachable");
  }

  HRESULT styleResult = S_OK;
  int flagEvents = 0;
  bool failOnFlag = false;

private:
  // Stores the text, then tells the introspection adapter that the property changed. If no adapter
  // is found the text is still stored, only nothing is announced.
  void SetAndAnnounce(QORUnicodeString& member, const QORUnicodeString& text, const char* property) {
    // An equal text ends here, so setting "first" twice refreshes the editor once.
    if (member == text) return;
    // Stored before the dispatch, because whoever reads the property through its getter during the
    // dispatch must get the new text.
    member = text;
    QORISYPIntrospectable_var introspectable(this);
    auto* adapter = introspectable
                        ? QORSysDynamicCast<QORSYPIntrospectableAdapter>(QORSYPIntrospectableAdapter::MetaObject(),
                                                                         introspectable->GetImpl(1),
                                                                         QORSYPIntrospectableAdapter::ClassName())
                        : nullptr;
    if (adapter) adapter->DispatchModifyProperty(property);
  }

  QORUnicodeString _name;
  QORUnicodeString _note = "nothing yet";
};
QOR_DEFINE_CLASS(ZTestPanel, QORVidCtl, QORClassKindImplementation)

void GetName(QORUnicodeString& result, QORBaseUnknown* object) {
  // The cast is to a reference, so an object of another class throws std::bad_cast instead of
  // giving an empty text. The object must not be null.
  result = dynamic_cast<ZTestPanel&>(*object).GetNameText();
}
void SetName(QORBaseUnknown* object, QORUnicodeString text) {
  // Uses the announcing setter, so a write through introspection takes the same path as one made
  // by the program, including the early return for an equal text.
  dynamic_cast<ZTestPanel&>(*object).SetNameText(text);
}
void GetNote(QORUnicodeString& result, QORBaseUnknown* object) {
  result = dynamic_cast<ZTestPanel&>(*object).GetNoteText();
}
void SetNote(QORBaseUnknown* object, QORUnicodeString text) {
  dynamic_cast<ZTestPanel&>(*object).SetNoteText(text);
}

// The method is a template argument, not a function argument, so each instance is a plain function
// whose address fits the handler table below.
template <void (ZTestPanel::*Method)(QORBaseUnknown*, QORSYPEventArgs*)>
QORSYPEventHandler* CreateHandler(QORBaseUnknown* object) {
  auto* panel = QORSysDynamicCast<ZTestPanel>(ZTestPanel::MetaObject(), object, ZTestPanel::ClassName());
  if (!panel) return nullptr;
  auto* handler = new QORSYPWRefMethEventHandler<ZTestPanel>(Method, ZTestPanel::MetaObject());
  handler->SetTarget(panel);
  // Returned without a Release, so the creation reference passes to the caller. OpenFrame, which
  // hands its handlers to a frame, releases its own.
  return handler;
}

// Counts builders over the whole test process and is not reset between tests, so a test must
// compare it with a value read beforehand.
int g_buildersMade = 0;

QORBaseUnknown* CreateZTestPanelBuilder() {
  ++g_buildersMade;
  auto* builder = new QORSYPMetaClassBuilder;
  builder->SetClassName("ZTestPanel");
  // These names are what styles and SetAndAnnounce refer to; a style that binds "Nmae" is refused
  // because no row here has that name.
  const QORSYPMetaClassBuilderPropertyStruct_QORUnicodeString properties[] = {
      {"Name", "", "QORUnicodeString", 0, "LineEditor", 1, &GetName, &SetName, 0},
      {"Note", "", "QORUnicodeString", 0, "LineEditor", 1, &GetNote, &SetNote, 0}};
  // The count is passed apart from the array and must be raised together with it; the same holds
  // for the handlers below. The meta-class test expects 2 and 3 as well.
  builder->SetProperties_QORUnicodeString(2, properties);
  const QORSYPMetaClassBuilderEventHandlerStruct handlers[] = {
      {"OnNameEditCB", QORSYPEventArgs::MetaObject(), &CreateHandler<&ZTestPanel::OnNameEditCB>},
      {"OnApplyCB", QORSYPEventArgs::MetaObject(), &CreateHandler<&ZTestPanel::OnApplyCB>},
      {"OnFlagCB", QORSYPEventArgs::MetaObject(), &CreateHandler<&ZTestPanel::OnFlagCB>}};
  builder->SetEventHandlers(3, handlers);
  builder->CreateMetaClass(nullptr, "QORVidCtl");
  return builder;
}

/// Opens a dialog frame holding a ZTestPanel, ends on OK or Cancel, and releases its frame and
/// panel with delayed destruction, as the module's commands do.
class ZTestCommand : public QORStateCommand {
  QOR_DECLARE_CLASS(ZTestCommand)

  explicit ZTestCommand(bool failOnFlag) : QORStateCommand("ZTestCommand"), _failOnFlag(failOnFlag) {}

  // The graph runs from Init to Open, opening the frame on the way, and ends once _end has output.
  // The first transition has no condition, so the tests find the dialog in front as soon as Start
  // returns.
  void BuildGraph() override {
    _end = new QORDialogAgent("End");
    QORDialogState* init = GetInitialState("Init");
    QORDialogState* open = AddDialogState("Open");
    open->AddDialogAgent(_end);
    AddTransition(init, open, nullptr, Action(&ZTestCommand::OpenFrame));
    AddTransition(open, nullptr, IsOutputSetCondition(_end));
  }

private:
  bool OpenFrame(void*) {
    _frame = new QORVidFraDialog(this, "ZTestFrame");
    _panel = new ZTestPanel;
    // Set before the frame is shown, so no user event can reach the panel with the wrong setting.
    _panel->failOnFlag = _failOnFlag;
    _frame->SetStandardButtons(QORButtonOK | QORButtonCancel);
    // With automatic closing off, a button only raises its event. The frame goes away because the
    // command ends, not by itself.
    _frame->SetAutoCloseFlag(false);
    _frame->SetApplicativeWidget(_panel);
    _frame->SetTitle("Test");
    // Both buttons lead to OnClose, so Cancel ends this command the same way as OK.
    for (auto [event, method] : {std::pair{&QORVidFraDialog::AcceptButtonClicked, &ZTestCommand::OnClose},
                                 std::pair{&QORVidFraDialog::RejectButtonClicked, &ZTestCommand::OnClose}}) {
      auto* handler = new QORSYPWRefMethEventHandler<ZTestCommand>(method, ZTestCommand::MetaObject());
      handler->SetTarget(this);
      _frame->AddHandler(event(), handler);
      // Gives up the creation reference; the frame's own keeps the handler alive for as long as it
      // is needed.
      handler->Release();
    }
    // Shown last, when the panel, the buttons and the handlers are all in place.
    _frame->SetVisibleFlag(true);
    return true;
  }
  // Only gives _end its output. The transition out of Open then ends the command, and the
  // destructor takes care of the frame and the panel.
  void OnClose(QORBaseUnknown*, QORSYPEventArgs*) { _end->Accept(); }

protected:
  // The command can end because of a click in this very frame, so the frame must not be freed
  // under its own event; a delayed request releases it when the event is over. The null checks
  // cover a command that goes before OpenFrame has run.
  ~ZTestCommand() override {
    if (_frame) _frame->RequestDelayedDestruction();
    if (_panel) _panel->RequestDelayedDestruction();
    QORCommandDeletion(_end);
  }

private:
  bool _failOnFlag;
  QORDialogAgent* _end = nullptr;
  // Raw pointers that carry the creation references of the frame and the panel until the
  // destructor hands them to the delayed requests.
  QORVidFraDialog* _frame = nullptr;
  ZTestPanel* _panel = nullptr;
};
QOR_DEFINE_CLASS(ZTestCommand, QORStateCommand, QORClassKindImplementation)

class StyledControlTest : public zundrel_test::FrameworkSession {
protected:
  void SetUp() override {
    FrameworkSession::SetUp();
    // The key is the class name followed by "SYPMetaClassBuilder"; that is how a lookup of
    // "ZTestPanel" gets to this builder.
    QORFillDictionary::Register("ZTestPanelSYPMetaClassBuilder", &CreateZTestPanelBuilder);
  }
  void TearDown() override {
    FrameworkSession::TearDown();
    // Done after the session is down, so that nothing still running needs the registration, and
    // the next test starts by registering again.
    qor::ResetClassDictionary();
  }

  // Searches the dialog that is in front at the moment of the call, so the same name can give
  // another widget, or none, after a dialog closes. A widget of a class other than T gives null.
  template <class T> static T* Find(const char* name) {
    QORVidFraDialog* front = qor::FrontDialog();
    QORVidWidget* widget = front ? qor::FindWidget(*front, name) : nullptr;
    return QORSysDynamicCast<T>(T::MetaObject(), widget, T::ClassName());
  }
};

TEST_F(StyledControlTest, ATestControlIsBuiltShownDrivenAndClosedWithoutLeavingAnObject) {
  QORDialogEngine::Start(new ZTestCommand(false), session);
  QORVidFraDialog* frame = qor::FrontDialog();
  ASSERT_NE(frame, nullptr);
  auto* panel = QORSysDynamicCast<ZTestPanel>(ZTestPanel::MetaObject(), frame->GetApplicativeWidget(), "ZTestPanel");
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->styleResult, S_OK);
  // Weak references, because the raw pointers frame and panel dangle once the dialog has been
  // accepted; after that only these two may be asked.
  const QORBaseUnknown_WR watchFrame(frame);
  const QORBaseUnknown_WR watchPanel(panel);

  // Built from the style: texts from the catalog, bound editors showing their property at once.
  EXPECT_EQ(Find<QORVidGPLabel>("NameLabel")->GetText(), QORUnicodeString("Name"));
  EXPECT_EQ(Find<QORVidCtlCheckBox>("FlagBox")->GetLabel(), QORUnicodeString("Flagged"));
  EXPECT_EQ(Find<QORVidCtlLineEditor>("NoteEditor")->GetDisplayText(), QORUnicodeString("nothing yet"));
  const std::vector<qor::StyleGroup> layout = qor::StyleLayout(*panel);
  ASSERT_EQ(layout.size(), 1u);
  EXPECT_EQ(layout[0].captionKey, "NameLabel");
  EXPECT_EQ(layout[0].rows, (std::vector<std::vector<std::string>>{
                                {"NameLabel", "NameEditor"}, {"NoteEditor"}, {"FlagBox", "ApplyBtn"}}));

  // Driven by user events through the view interface.
  ASSERT_TRUE(qor::UserType(*Find<QORVidCtlLineEditor>("NameEditor"), "Bracket").done);
  // The edit event has already run OnNameEditCB, so the panel holds the text although editing was
  // not finished.
  EXPECT_EQ(panel->GetNameText(), QORUnicodeString("Bracket"));
  ASSERT_TRUE(qor::UserClick(*Find<QORVidCtlButton>("ApplyBtn")).done);
  // The click ran OnApplyCB, whose setter announced "Note", and the bound editor read it again.
  // The test itself does not touch the editor.
  EXPECT_EQ(Find<QORVidCtlLineEditor>("NoteEditor")->GetDisplayText(), QORUnicodeString("applied Bracket"));
  ASSERT_TRUE(qor::UserSetCheck(*Find<QORVidCtlCheckBox>("FlagBox"), true).done);
  EXPECT_EQ(panel->flagEvents, 1);

  ASSERT_TRUE(qor::UserAccept(*frame).done);
  EXPECT_TRUE(QORDialogEngine::Running().empty());
  EXPECT_TRUE(watchFrame.IsGone());
  EXPECT_TRUE(watchPanel.IsGone());
  EXPECT_TRUE(qor::OpenFrames().empty());
  EXPECT_TRUE(FactTexts(qor::FactKind::CheckFailure).empty());
}

TEST_F(StyledControlTest, ANullHandleInAHandlerIsReportedEndsTheCommandAndTheSessionGoesOn) {
  QORDialogEngine::Start(new ZTestCommand(true), session);
  ASSERT_NE(Find<QORVidCtlCheckBox>("FlagBox"), nullptr);
  // The user event counts as done although its handler failed: the check was made, and the error
  // is recorded instead of reaching the test.
  EXPECT_TRUE(qor::UserSetCheck(*Find<QORVidCtlCheckBox>("FlagBox"), true).done);

  const auto errors = FactTexts(qor::FactKind::EventError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("null QORVidValidator_var"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("CheckStateChanged of FlagBox"), std::string::npos) << errors[0];
  EXPECT_EQ(FactTexts(qor::FactKind::CommandEnded), std::vector<std::string>{"ZTestCommand"});
  EXPECT_EQ(qor::FrontDialog(), nullptr);

  // A second command in the same session shows that the error did not spoil it. It is left by
  // Cancel, so the other button is covered as well.
  QORDialogEngine::Start(new ZTestCommand(false), session);
  ASSERT_NE(Find<QORVidCtlButton>("ApplyBtn"), nullptr);
  EXPECT_TRUE(qor::UserReject(*qor::FrontDialog()).done);
  // Facts add up over the test: one ending comes from the error, one from Cancel.
  EXPECT_EQ(FactTexts(qor::FactKind::CommandEnded).size(), 2u);
}

TEST_F(StyledControlTest, AnAnnouncedPropertyRefreshesItsEditorOnlyWhenItChanges) {
  QORHandle<ZTestPanel> panel;
  // Built inside an event, so the new widgets are announced to the view when it ends and the count
  // below sees only the later changes. The handle lives outside the lambda to keep the panel.
  qor::RunEvent([&panel] { panel = QORHandle<ZTestPanel>::Adopt(new ZTestPanel); });
  auto* note = QORSysDynamicCast<QORVidCtlLineEditor>(
      QORVidCtlLineEditor::MetaObject(), panel->RetrieveSypNamedObject("NoteEditor"), "QORVidCtlLineEditor");
  ASSERT_NE(note, nullptr);
  panel->SetNoteText("first");
  panel->SetNoteText("first");
  EXPECT_EQ(note->GetDisplayText(), QORUnicodeString("first"));
  EXPECT_EQ(view.CountChanges("NoteEditor", qor::WidgetChange::Text), 1);
}

TEST_F(StyledControlTest, TheIntrospectionMetaClassIsMadeOnceFromTheRegisteredBuilder) {
  const int before = g_buildersMade;
  const QORSYPMetaClass* metaClass = qor::IntrospectionMetaClass("ZTestPanel");
  ASSERT_NE(metaClass, nullptr);
  // The same pointer and a single new builder show that the second lookup reuses the meta-class
  // instead of building it again.
  EXPECT_EQ(qor::IntrospectionMetaClass("ZTestPanel"), metaClass);
  EXPECT_EQ(g_buildersMade, before + 1);
  EXPECT_EQ(metaClass->GetPropertyCount(), 2);
  EXPECT_EQ(metaClass->GetEventHandlerCount(), 3);
  EXPECT_EQ(metaClass->GetBaseClassName(), QORUnicodeString("QORVidCtl"));
  EXPECT_EQ(qor::IntrospectionMetaClass("NoSuchClass"), nullptr);
}

TEST_F(StyledControlTest, AStyleWithoutAControlLeavesItMissingAndAMistypedOneIsOfItsOwnClass) {
  QORHandle<ZTestPanel> missing = QORHandle<ZTestPanel>::Adopt(new ZTestPanel("ZTest.MissingControl"));
  // A control that the style simply lacks is no error: the rest is built, and only the lookup by
  // name comes back null.
  EXPECT_EQ(missing->styleResult, S_OK);
  EXPECT_NE(missing->RetrieveSypNamedObject("NameEditor"), nullptr);
  EXPECT_EQ(missing->RetrieveSypNamedObject("ApplyBtn"), nullptr);

  QORHandle<ZTestPanel> mistyped = QORHandle<ZTestPanel>::Adopt(new ZTestPanel("ZTest.FlagAsCombo"));
  QORBaseUnknown* flag = mistyped->RetrieveSypNamedObject("FlagBox");
  ASSERT_NE(flag, nullptr);
  // The name is found, but the object has the class written in the style, so code expecting a
  // check box gets null from the cast and must be ready for it.
  EXPECT_EQ(QORSysDynamicCast<QORVidCtlCheckBox>(QORVidCtlCheckBox::MetaObject(), flag, "QORVidCtlCheckBox"), nullptr);
  EXPECT_NE(QORSysDynamicCast<QORVidCtlSimpleCombo>(QORVidCtlSimpleCombo::MetaObject(), flag, "QORVidCtlSimpleCombo"),
            nullptr);
}

TEST_F(StyledControlTest, ATextNoCatalogGivesIsReportedWithItsLineAndTheStyleStillApplies) {
  QORHandle<ZTestPanel> panel = QORHandle<ZTestPanel>::Adopt(new ZTestPanel("ZTest.MissingText"));
  EXPECT_EQ(panel->styleResult, S_OK);
  EXPECT_NE(panel->RetrieveSypNamedObject("NameEditor"), nullptr);

  const auto reports = FactTexts(qor::FactKind::CheckFailure);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NE(reports[0].find("style text missing: text=ZTestPanel/NameLable of NameLabel: the catalog ZTestPanel of "
                            "the locale en defines no key NameLable"),
            std::string::npos)
      << reports[0];
  EXPECT_NE(reports[0].find("ZTest.MissingText.zstyle, line 5)"), std::string::npos) << reports[0];
  EXPECT_NE(reports[1].find("text=ZTestNoSuchCatalog/Apply of ApplyBtn: no catalog ZTestNoSuchCatalog is found for "
                            "the locale en"),
            std::string::npos)
      << reports[1];
  EXPECT_NE(reports[1].find("line 7)"), std::string::npos) << reports[1];
}

struct BadStyleCase {
  const char* name;
  const char* style;
  // The line the report must name, counted in the style file, so adding a line above the faulty
  // one shifts it. It is 0 where no file was read.
  int line;
  const char* problem;
  // GoogleTest calls this to print a parameter; without it a failure would show the raw bytes of
  // the struct.
  friend void PrintTo(const BadStyleCase& c, std::ostream* out) { *out << c.name; }
};

class BadStyles : public StyledControlTest, public ::testing::WithParamInterface<BadStyleCase> {};

TEST_P(BadStyles, AreReportedWithFileAndLineAndNothingIsApplied) {
  QORHandle<ZTestPanel> panel = QORHandle<ZTestPanel>::Adopt(new ZTestPanel(GetParam().style));
  EXPECT_EQ(panel->styleResult, E_FAIL);
  EXPECT_TRUE(panel->GetChildren().empty());
  EXPECT_EQ(panel->RetrieveSypNamedObject("NameEditor"), nullptr);
  EXPECT_TRUE(qor::StyleLayout(*panel).empty());

  const auto reports = FactTexts(qor::FactKind::CheckFailure);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(GetParam().problem), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find(GetParam().style), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("line " + std::to_string(GetParam().line) + ")"), std::string::npos) << reports[0];
}

// The first field of each case becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Framework, BadStyles,
    ::testing::Values(BadStyleCase{"MissingFile", "ZTest.NoSuchStyle", 0, "cannot open the style file"},
                      BadStyleCase{"NamedByPath", "../styles/ZTestPanel.QORSYPStyle", 0, "never given by path"},
                      BadStyleCase{"MistypedClass", "ZTest.MistypedClass", 5, "unknown statement or class \"chekbox\""},
                      BadStyleCase{"UnknownHandler", "ZTest.UnknownHandler", 6, "declares no handler \"OnAplyCB\""},
                      BadStyleCase{"UnknownProperty", "ZTest.UnknownProperty", 4, "declares no property \"Nmae\""},
                      BadStyleCase{"EventOfAnotherClass", "ZTest.EventOfAnotherClass", 4,
                                   "a label raises no Clicked event"},
                      BadStyleCase{"DuplicateName", "ZTest.DuplicateName", 7, "\"NameEditor\" is used twice"},
                      BadStyleCase{"ControlOutsideAGroup", "ZTest.OutsideGroup", 3, "control outside a group"},
                      BadStyleCase{"GroupLeftOpen", "ZTest.OpenGroup", 4, "has no \"end\""},
                      BadStyleCase{"StyleLineNamesAnother", "ZTest.OtherName", 2, "expected \"ZTest.OtherName\""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
