// The panel's introspection as the platform sees it: its class identity, the properties and
// handlers its meta-class declares, the style's bindings to them, and the handler objects and
// property accessors of the glue.
#include "PanelModels.h"
#include "PanelSession.h"

#include "Platform/ClassDictionary.h"

#include <fstream>
#include <regex>
#include <set>

namespace {

// Checks the introspection of QORPLMParmEditPanel against two lists of expected names, against the
// shipped style file and on live panels. The fixture loads the module once and looks up the
// meta-class and its records, throwing if one is absent. Tests then use these records directly:
// creators build handler objects for a panel, and getters and setters reach its properties. Where
// reports matter, a test notes the fact count first and reads only the facts added after it.
constexpr const char* IntroSource = "Zundrelkit/Zundrel.m/LocalGenerated/win_b64/QORPLMParmEditPanelSYPIntro";

// Compared position by position with the meta-class's records, so a property that is added,
// removed or moved there needs the same change here.
const std::vector<std::string> ExpectedProperties = {
    "PlmParamTitleEditor",        "PlmParamRoleEditor",         "PlmParamNameEditor",
    "PlmParamDescriptionEditor",  "PlmParamValueEditor",        "PlmParamMinimalValueEditor",
    "PlmParamMaximalValueEditor", "PlmParamMultiValueEditor",   "PlmParamAuthValueEditor",
    "PlmParamToleranceMinEditor", "PlmParamToleranceMaxEditor", "PlmParamPrecisionMinEditor",
    "PlmParamPrecisionMaxEditor"};

// The order counts for the comparison with the meta-class; the comparison with the style uses the
// names as a set.
const std::vector<std::string> ExpectedHandlers = {"OnValueChkBoxCB",
                                                   "OnMinimalValueChkBoxCB",
                                                   "OnMaximalValueChkBoxCB",
                                                   "OnMinimalIncludedChkBoxCB",
                                                   "OnMaximalIncludedChkBoxCB",
                                                   "OnPlmParamToleranceMinPercentChkBoxCB",
                                                   "OnPlmParamToleranceMaxPercentChkBoxCB",
                                                   "OnPlmParamPrecisionMinPercentChkBoxCB",
                                                   "OnPlmParamPrecisionMaxPercentChkBoxCB",
                                                   "OnAddMultiValueClickCB",
                                                   "OnDeleteMultiValueClickCB",
                                                   "OnDeleteAllMultiValueClickCB",
                                                   "OnAuthValueChkBoxCB",
                                                   "OnAddAuthValueClickCB",
                                                   "OnDeleteAuthValueClickCB",
                                                   "OnDeleteAllAuthValueClickCB",
                                                   "OnPlmParamTitleEditCB",
                                                   "OnPlmParamRoleEditCB",
                                                   "OnPlmParamRoleEditFinishCB",
                                                   "OnPlmParamDescriptionEditCB",
                                                   "OnPlmParamValueEditCB",
                                                   "OnPlmParamMinimalValueEditCB",
                                                   "OnPlmParamMaximalValueEditCB",
                                                   "OnPlmParamMultiValueEditCB",
                                                   "OnPlmParamAuthValueEditCB",
                                                   "OnPlmParamToleranceMinEditCB",
                                                   "OnPlmParamToleranceMaxEditCB",
                                                   "OnPlmParamPrecisionMinEditCB",
                                                   "OnPlmParamPrecisionMaxEditCB",
                                                   "OnPlmParamAuthComboChangeCB",
                                                   "OnPlmParamValueEditFinishCB",
                                                   "OnPlmParamMinimalValueEditFinishCB",
                                                   "OnPlmParamMaximalValueEditFinishCB",
                                                   "OnPlmParamToleranceMinEditFinishCB",
                                                   "OnPlmParamToleranceMaxEditFinishCB",
                                                   "OnPlmParamPrecisionMinEditFinishCB",
                                                   "OnPlmParamPrecisionMaxEditFinishCB",
                                                   "OnDisplayUnitComboChangeCB"};

class PanelIntrospection : public ::testing::Test {
protected:
  static void SetUpTestSuite() { LoadZundrelModule(); }

  static const QORSYPMetaClass& MetaClass() {
    const QORSYPMetaClass* meta = qor::IntrospectionMetaClass("QORPLMParmEditPanel");
    // ASSERT macros return from the function without a value, so they cannot be used in a helper
    // that answers a reference. An exception ends the calling test as a failure instead.
    if (!meta) throw std::runtime_error("the panel has no introspection meta-class");
    return *meta;
  }
  static const QORSYPMetaClassBuilderEventHandlerStruct& HandlerRecord(const char* name) {
    const auto* record = MetaClass().FindEventHandler(name);
    if (!record) throw std::runtime_error(std::string("no handler ") + name);
    return *record;
  }
  static const QORSYPMetaClassBuilderPropertyStruct_QORUnicodeString& PropertyRecord(const char* name) {
    const auto* record = MetaClass().FindProperty(name);
    if (!record) throw std::runtime_error(std::string("no property ") + name);
    return *record;
  }
  // Puts a handler fresh from a creator into an owning handle, so that tests need no release of
  // their own.
  static QORHandle<QORSYPEventHandler> AdoptHandler(QORSYPEventHandler* handler) {
    return QORHandle<QORSYPEventHandler>::Adopt(handler);
  }
};

TEST_F(PanelIntrospection, DeclaresThirteenTextPropertiesAndThirtyEightHandlersInTableOrder) {
  const QORSYPMetaClass& meta = MetaClass();
  EXPECT_EQ(meta.GetClassName().Utf8(), "QORPLMParmEditPanel");
  EXPECT_EQ(meta.GetBaseClassName().Utf8(), "QORVidCtl");

  std::vector<std::string> properties;
  // Positions start at 1, so the last valid one is the count itself.
  for (int position = 1; position <= meta.GetPropertyCount(); ++position) {
    const auto& record = meta.GetProperty(position);
    SCOPED_TRACE(record.name.Utf8());
    properties.push_back(record.name.Utf8());
    EXPECT_TRUE(record.description.IsEmpty());
    EXPECT_STREQ(record.typeName, "QORUnicodeString");
    EXPECT_EQ(record.flags, 0);
    EXPECT_STREQ(record.editorKind, "LineEditor");
    EXPECT_EQ(record.editable, 1);
    EXPECT_NE(record.getter, nullptr);
    EXPECT_NE(record.setter, nullptr);
    EXPECT_EQ(record.reserved, 0);
  }
  // Comparing whole vectors checks the number, the names and the order at once.
  EXPECT_EQ(properties, ExpectedProperties);

  std::vector<std::string> handlers;
  for (int position = 1; position <= meta.GetEventHandlerCount(); ++position) {
    const auto& record = meta.GetEventHandler(position);
    handlers.push_back(record.name.Utf8());
    // Compares pointers: the record must refer to the very meta-class object of QORSYPEventArgs,
    // not just to one of the same name.
    EXPECT_EQ(record.argumentsMetaClass, QORSYPEventArgs::MetaObject()) << record.name.Utf8();
    EXPECT_NE(record.creator, nullptr) << record.name.Utf8();
  }
  EXPECT_EQ(handlers, ExpectedHandlers);
}

TEST_F(PanelIntrospection, EveryPropertyAndHandlerTheShippedStyleBindsIsDeclared) {
  std::ifstream style(qor::DefaultResourceDir() / "styles" / "QORPLMParmEditPanel.QORSYPStyle.zstyle");
  // Without this, a missing file would read as having no lines: the checks in the loop would never
  // run, and only the comparison of handlers at the end would fail.
  ASSERT_TRUE(style) << "the shipped style is missing";
  // Group 1 is the attribute and group 2 the name bound to it: Clicked=OnAddMultiValueClickCB
  // gives "Clicked" and "OnAddMultiValueClickCB". The leading \b keeps an attribute that merely
  // ends in one of these words from matching.
  const std::regex binding(
      R"(\b(property|TextEdited|EditingFinished|Clicked|CheckStateChanged|SelectionChanged)=(\w+))");
  std::set<std::string> boundHandlers;
  std::string line;
  while (std::getline(style, line)) {
    for (std::sregex_iterator match(line.begin(), line.end(), binding), end; match != end; ++match) {
      const std::string name = (*match)[2];
      // The other five alternatives of the pattern are events, whose names must be handlers.
      if ((*match)[1] == "property") {
        EXPECT_NE(MetaClass().FindProperty(name.c_str()), nullptr) << name;
      } else {
        EXPECT_NE(MetaClass().FindEventHandler(name.c_str()), nullptr) << name;
        boundHandlers.insert(name);
      }
    }
  }
  // Each handler serves one event of one control, so the style binds every one of them.
  EXPECT_EQ(boundHandlers, std::set<std::string>(ExpectedHandlers.begin(), ExpectedHandlers.end()));

  // The platform applies the style only when all its names resolve.
  const std::size_t first = qor::FactCount();
  PanelSession session(PanelTestModel, "Part/Length");
  ASSERT_NE(session.Panel(), nullptr);
  // Comparing with an empty vector, not a count of 0, makes a failure print the reported texts.
  EXPECT_EQ(FactTexts(qor::FactKind::CheckFailure, first), std::vector<std::string>());
  EXPECT_EQ(FactTexts(qor::FactKind::EventError, first), std::vector<std::string>());
  EXPECT_NE(session.Find<QORVidCtlSimpleCombo>("DisplayUnitCombo"), nullptr);
}

TEST_F(PanelIntrospection, IdentityAndResourceNamesComeFromThePanelsOwnMetaClass) {
  PanelSession first(PanelTestModel, "Part/Length");
  QORVidCtl* panel = first.Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_STREQ(panel->IsA(), "QORPLMParmEditPanel");
  for (const char* kind : {"QORPLMParmEditPanel", "QORVidCtl", "QORVidWidget", "QORCommand"})
    EXPECT_TRUE(panel->IsAKindOf(kind)) << kind;
  EXPECT_FALSE(panel->IsAKindOf("QORVidCtlLineEditor"));
  // Positions 0 and -1 both answer the panel's own file. Position 2 answers what the base class
  // answers for 1, so the panel uses up one step before it passes the request on. The qualified
  // call goes past the virtual override to reach that base answer.
  EXPECT_STREQ(panel->GetResourceFilename(0), "MOXPPRResPLMParamConfigCtl");
  EXPECT_STREQ(panel->GetResourceFilename(-1), "MOXPPRResPLMParamConfigCtl");
  EXPECT_STREQ(panel->GetResourceFilename(2), panel->QORVidWidget::GetResourceFilename(1));

  const QORMetaClass* meta = FindMetaObject("QORPLMParmEditPanel");
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(panel->GetMetaObject(), meta);
  EXPECT_EQ(meta->GetClassKind(), 1);
  EXPECT_EQ(meta->GetBaseMetaClass(), QORVidCtl::MetaObject());
  EXPECT_STREQ(meta->GetType(), "QORNULL");
  EXPECT_STREQ(meta->GetFramework(), "Zundrelkit");
  // Strictly greater, because a size wrongly taken over from QORVidCtl would be equal.
  EXPECT_GT(meta->GetClassSize(), sizeof(QORVidCtl));
  // The first panel is closed before the second opens, so the last check shows that the same
  // meta-class object serves a later panel too.
  first.Close();

  PanelSession second(PanelTestModel, "Part/Slot");
  ASSERT_NE(second.Panel(), nullptr);
  EXPECT_EQ(second.Panel()->GetMetaObject(), meta);
}

TEST_F(PanelIntrospection, CreatorsReportWhatTheyCannotBind) {
  const auto& record = HandlerRecord("OnAddAuthValueClickCB");
  // Facts accumulate, so the count is taken again before each creator call; otherwise the second
  // check would also find the first report.
  std::size_t first = qor::FactCount();
  EXPECT_EQ(record.creator(nullptr), nullptr);
  std::vector<std::string> reports = FactTexts(qor::FactKind::CheckFailure, first);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("i_pObj"), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find(IntroSource), std::string::npos) << reports[0];

  // A valid object of another class: the creator must again answer null, but with a different
  // report than for a null pointer.
  auto notAPanel = QORHandle<QORSYPEventArgs>::Adopt(new QORSYPEventArgs(nullptr));
  first = qor::FactCount();
  EXPECT_EQ(record.creator(notAPanel.get()), nullptr);
  reports = FactTexts(qor::FactKind::CheckFailure, first);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("pObj"), std::string::npos) << reports[0];
  // "pObj" is also contained in "i_pObj", so the check before would accept the report for a null
  // pointer as well; this one rules that out.
  EXPECT_EQ(reports[0].find("i_pObj"), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find(IntroSource), std::string::npos) << reports[0];
}

TEST_F(PanelIntrospection, AHandlerCallsItsPanelWhileItLivesAndNothingAfterwards) {
  PanelSession session(PanelTestModel, "Part/Length");
  ASSERT_NE(session.Panel(), nullptr);
  auto handler = AdoptHandler(HandlerRecord("OnPlmParamTitleEditCB").creator(session.Panel()));
  ASSERT_TRUE(handler);
  EXPECT_EQ(handler->GetArgumentsMetaClass(), QORSYPEventArgs::MetaObject());

  QORVidCtlLineEditor& title = session.Editor("PlmParamTitleEditor");
  // This changes what the editor shows; the handler, invoked by hand with the editor as sender,
  // then brings the text into the panel's property.
  title.SetDisplayText("Typed elsewhere");
  auto args = QORHandle<QORSYPEventArgs>::Adopt(new QORSYPEventArgs(&title));
  handler->Invoke(&title, args.get());
  QORUnicodeString captured;
  // The getter writes into its first argument instead of returning the text.
  PropertyRecord("PlmParamTitleEditor").getter(captured, session.Panel());
  EXPECT_EQ(captured.Utf8(), "Typed elsewhere");
  EXPECT_FALSE(handler->IsTargetGone());

  // These arguments refer to an editor of the panel, so they are released before the session
  // closes. The handler is what the test still holds, which keptByTest accounts for.
  args.reset();
  session.Close(/*keptByTest=*/1);
  // The handler does not keep its panel alive: it outlives the panel and can tell that its target
  // is gone.
  EXPECT_TRUE(handler->IsTargetGone());
  const std::size_t first = qor::FactCount();
  // Built without a sender, because title refers to a control of the panel that has just been
  // closed.
  auto lateArgs = QORHandle<QORSYPEventArgs>::Adopt(new QORSYPEventArgs(nullptr));
  handler->Invoke(nullptr, lateArgs.get());
  EXPECT_EQ(qor::FactCount(), first) << "a late event reports nothing";
}

TEST_F(PanelIntrospection, ASetterAnnouncesOnlyAChangedText) {
  PanelSession session(PanelTestModel, "Part/Length");
  ASSERT_NE(session.Panel(), nullptr);
  const auto& value = PropertyRecord("PlmParamValueEditor");
  QORVidCtlLineEditor& editor = session.Editor("PlmParamValueEditor");

  value.setter(session.Panel(), "42");
  EXPECT_EQ(editor.GetDisplayText().Utf8(), "42") << "the bound editor reads the announced property";

  // Behind the panel's back the editor shows something else; the same text again is not announced.
  editor.SetDisplayText("other");
  // The property still holds "42", so setting it again changes nothing and the editor keeps
  // "other"; an announcement would have made it read "42" again.
  value.setter(session.Panel(), "42");
  EXPECT_EQ(editor.GetDisplayText().Utf8(), "other");
  QORUnicodeString stored;
  // The stored text is read as well, to show that "other" did not find its way from the editor
  // into the property.
  value.getter(stored, session.Panel());
  EXPECT_EQ(stored.Utf8(), "42");
}

} // namespace
