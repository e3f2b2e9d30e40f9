// The edit command where a journal cannot reach it: a parameter that refuses its limits or spoils
// what its failing readers were given, resources without the Boolean literals, an event after the command is gone,
// paths without a parameter, and the command's identity.
#include "CommandFramework.h"
#include "ParameterModel.h"
#include "Platform/ClassDictionary.h"
#include "Platform/DialogEngine.h"
#include "Platform/Facts.h"
#include "Platform/ModuleLoader.h"
#include "Platform/ProductModel.h"
#include "Platform/Settings.h"
#include "Platform/UiModel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each parameter serves one case. Ratio has a value that is also in its authorized list, so an OK
// writes a real value and has a list to deal with. Holes has multiple values and no single value,
// so no SetRealValue is expected for it. Factor has neither tolerances nor precisions, which makes
// the readers of both fail. Visible starts true, so choosing the other line is a real change.
constexpr const char* kModel = R"({
  "format": "zundrel-model",
  "version": 1,
  "root": {
    "id": "Bracket",
    "title": "Bracket",
    "parameters": [
      { "id": "Ratio", "type": "RealParameter", "title": "Ratio", "value": 0.5, "authorized": [0.25, 0.5],
        "min": { "value": 0, "mode": 1 } },
      { "id": "Holes", "type": "RealParameter", "title": "Holes", "valueMode": 2, "multiple": [2, 4] },
      { "id": "Visible", "type": "BooleanParameter", "title": "Visible", "value": true },
      { "id": "Factor", "type": "RealParameter", "title": "Factor", "value": 2 }
    ]
  }
})";

/// A model parameter with one fault of a platform the module must live with.
enum class Fault {
  /// Every second SetLimits is refused after it was recorded, so that the refusal of the entered
  /// limits (the second call of an OK) can be seen.
  RefusesEverySecondLimits,
  /// GetTolerances and GetPrecisions that fail overwrite their outputs with 0, 0 and false.
  SpoilsFailedSpreadReads,
};

// Stands in for a product's parameter by forwarding to it, so the inner parameter still records
// the writes as facts the tests can read. Only SetLimits, GetTolerances and GetPrecisions depend
// on the fault; a new method of the interface should forward too, or the edit command would see a
// second difference.
class FaultyParameter : public QORIPLMParameter {
public:
  // The handle keeps the inner parameter alive as long as the wrapper, which the command may still
  // use after the test's own handle is gone.
  FaultyParameter(QORIPLMParameter_var inner, Fault fault) : _inner(std::move(inner)), _fault(fault) {}

  HRESULT GetType(QORIType_var& type) override { return _inner->GetType(type); }
  HRESULT GetValueMode(int& mode) override { return _inner->GetValueMode(mode); }
  HRESULT GetValue(QORIValue_var& value) override { return _inner->GetValue(value); }
  HRESULT GetTitle(QORUnicodeString& title) override { return _inner->GetTitle(title); }
  HRESULT GetDescription(QORUnicodeString& description) override { return _inner->GetDescription(description); }
  HRESULT GetRole(QORUnicodeString& role) override { return _inner->GetRole(role); }
  HRESULT GetDisplayUnitSymbol(QORUnicodeString& symbol) override { return _inner->GetDisplayUnitSymbol(symbol); }
  HRESULT GetLimits(double& min, int& minMode, double& max, int& maxMode) override {
    return _inner->GetLimits(min, minMode, max, maxMode);
  }
  // The three outputs are references, so Spoiled sees what the inner reader left in them: its
  // arguments are evaluated, the inner call included, before its body runs.
  HRESULT GetTolerances(double& min, double& max, bool& percent) override {
    return Spoiled(_inner->GetTolerances(min, max, percent), min, max, percent);
  }
  HRESULT GetPrecisions(double& min, double& max, bool& percent) override {
    return Spoiled(_inner->GetPrecisions(min, max, percent), min, max, percent);
  }
  HRESULT GetMultipleValues(QORIList_var& list) override { return _inner->GetMultipleValues(list); }
  HRESULT GetAuthorizedValues(QORIList_var& list) override { return _inner->GetAuthorizedValues(list); }

  HRESULT SetTitle(const QORUnicodeString& title) override { return _inner->SetTitle(title); }
  HRESULT SetRole(const QORUnicodeString& role) override { return _inner->SetRole(role); }
  HRESULT SetDescription(const QORUnicodeString& description) override { return _inner->SetDescription(description); }
  HRESULT SetDisplayUnitSymbol(const QORUnicodeString& symbol) override { return _inner->SetDisplayUnitSymbol(symbol); }
  // The inner call comes first, so a refused call is still recorded as a write. Calls are counted
  // per wrapper and only under this fault: the first answers the inner result, the second E_FAIL,
  // the third the inner result again. A test that wants the entered limits refused therefore needs
  // a fresh wrapper for each OK.
  HRESULT SetLimits(double min, int minMode, double max, int maxMode) override {
    const HRESULT result = _inner->SetLimits(min, minMode, max, maxMode);
    if (_fault != Fault::RefusesEverySecondLimits) return result;
    return ++_limitCalls % 2 == 0 ? E_FAIL : result;
  }
  HRESULT SetBooleanValue(bool value) override { return _inner->SetBooleanValue(value); }
  HRESULT SetStringValue(const QORUnicodeString& value) override { return _inner->SetStringValue(value); }
  HRESULT SetRealValue(double value) override { return _inner->SetRealValue(value); }
  HRESULT SetIntegerValue(int value) override { return _inner->SetIntegerValue(value); }
  HRESULT SetValueFromText(const QORUnicodeString& text) override { return _inner->SetValueFromText(text); }
  HRESULT RemoveValue() override { return _inner->RemoveValue(); }
  HRESULT SetMultipleValues(const QORIList_var& list) override { return _inner->SetMultipleValues(list); }
  HRESULT SetAuthorizedValues(const QORIList_var& list) override { return _inner->SetAuthorizedValues(list); }
  HRESULT SetToleranceMin(double value, bool percent) override { return _inner->SetToleranceMin(value, percent); }
  HRESULT SetToleranceMax(double value, bool percent) override { return _inner->SetToleranceMax(value, percent); }
  HRESULT RemoveTolerances() override { return _inner->RemoveTolerances(); }
  HRESULT SetPrecisionMin(double value, bool percent) override { return _inner->SetPrecisionMin(value, percent); }
  HRESULT SetPrecisionMax(double value, bool percent) override { return _inner->SetPrecisionMax(value, percent); }
  HRESULT RemovePrecisions() override { return _inner->RemovePrecisions(); }

protected:
  // Protected, so that a wrapper can be neither a local variable nor deleted by hand; it goes with
  // its last reference.
  ~FaultyParameter() override = default;

private:
  // Hands the inner result back unchanged in each case; only the outputs of a failed read are
  // overwritten, and only under the matching fault. A caller that uses the outputs without looking
  // at the result takes percent as false, which is what the percent test detects.
  HRESULT Spoiled(HRESULT result, double& min, double& max, bool& percent) const {
    if (SUCCEEDED(result) || _fault != Fault::SpoilsFailedSpreadReads) return result;
    min = max = 0.0;
    percent = false;
    return result;
  }

  QORIPLMParameter_var _inner;
  Fault _fault;
  int _limitCalls = 0;
};

/// A copy of the shipped resources without the catalog of the Boolean literals, in use while it lives.
class ResourcesWithoutLiterals {
public:
  ResourcesWithoutLiterals()
      : _folder(std::filesystem::temp_directory_path() / ("zundrel-editcmd-" + std::to_string(::getpid()))) {
    // The process id keeps test programs running side by side apart. A folder left by an earlier
    // process with the same id must go first, because copy without an overwrite option fails on
    // files that exist.
    std::filesystem::remove_all(_folder);
    std::filesystem::copy(qor::DefaultResourceDir(), _folder, std::filesystem::copy_options::recursive);
    for (const char* locale : {"en", "fr"})
      std::filesystem::remove(_folder / "catalogs" / locale / "LiteralsNLS.zcat");
    // Switched only once the copy is complete; if a step above throws, the settings still name the
    // shipped resources.
    qor::Settings().resourceDir = _folder;
  }
  ~ResourcesWithoutLiterals() {
    // The setting goes back before the folder is removed, so it does not name a missing folder. It
    // returns to the default, the same value SetUpTestSuite sets, and not to whatever was there
    // before.
    qor::Settings().resourceDir = qor::DefaultResourceDir();
    std::filesystem::remove_all(_folder);
  }
  // A copy would remove the folder and reset the setting while the first object still counts on
  // both.
  ResourcesWithoutLiterals(const ResourcesWithoutLiterals&) = delete;
  ResourcesWithoutLiterals& operator=(const ResourcesWithoutLiterals&) = delete;

private:
  std::filesystem::path _folder;
};

// `first` is a FactCount() taken before the step under test, so earlier facts stay out. Order and
// repeats are kept, which lets a test compare a whole sequence of writes.
std::vector<std::string> OperationsSince(std::size_t first, qor::FactKind kind) {
  std::vector<std::string> operations;
  for (const qor::Fact& fact : qor::FactsSince(first))
    if (fact.kind == kind) operations.push_back(fact.operation);
  return operations;
}

// The module is loaded once for the suite, while each test gets its own product, father command
// and fact mark. TearDown compares the live objects with the count from before SetUp, so a test
// that keeps a reference past its body fails there.
class EditCommand : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    qor::Settings().modulePath = qor::DefaultModulePath();
    qor::Settings().resourceDir = qor::DefaultResourceDir();
    // Texts name their keys in every session of the program.
    static qor::SessionSettings keys;
    keys.locale = "keys";
    // The session settings are handed over by address, so they are static and outlast this
    // function. With the locale "keys" a warning's text is its key, such as
    // "QORPLMParmEditPanel/ErrorTolPercent", and the tests do not depend on translations.
    qor::SetCurrentSessionSettings(&keys);
    const qor::ModuleLoadResult loaded = qor::LoadModule("Zundrel");
    ASSERT_TRUE(loaded.ok) << loaded.message;
  }

  void SetUp() override {
    // Counted before the product and the father exist, so both must be gone again for TearDown's
    // comparison to hold.
    _liveBefore = QORLiveObjectCount();
    std::string error;
    _product = qor::Product::LoadFromText(kModel, "edit command test", error);
    ASSERT_TRUE(_product) << error;
    // Only a plain pointer is passed; _product stays the owner, and TearDown therefore clears the
    // current product before it resets _product.
    qor::Product::SetCurrent(_product.get());
    _father = QORHandle<QORSessionCommand>::Adopt(new QORSessionCommand());
    // Taken last, so that facts from loading the product do not count as the test's own.
    _firstFact = qor::FactCount();
  }

  void TearDown() override {
    // Commands end first, since one left running by a test that stopped at a failed ASSERT still
    // uses the father and the product. The second flush covers what letting go of those two has
    // put off; without it such objects would be counted as left behind.
    QORDialogEngine::EndAll();
    qor::FlushDelayedDestruction();
    _father.reset();
    qor::Product::SetCurrent(nullptr);
    _product.reset();
    qor::FlushDelayedDestruction();
    EXPECT_EQ(QORLiveObjectCount(), _liveBefore) << "objects left behind";
  }

  QORBaseUnknown* Find(const char* path) const { return _product->Find(path); }

  /// The edit extension of the parameter at `path`.
  QORIEdit_var EditOf(const char* path) const { return QORIEdit_var(Find(path)); }

  /// Starts the edit command that `edit` gives for a path ending in `leaf`; false without one.
  bool StartEditing(QORBaseUnknown* leaf) {
    // The extension is Ratio's whatever the leaf is: the path decides which parameter is edited.
    // That is how a FaultyParameter, which the product does not contain, gets into the command.
    const QORIEdit_var edit = EditOf("Bracket/Ratio");
    auto path = QORHandle<QORPathElement>::Adopt(
        new QORPathElement({QORBaseUnknown_var(Find("Bracket")), QORBaseUnknown_var(leaf)}));
    QORCommand* command = edit->Activate(path.get());
    if (!command) return false;
    QORDialogEngine::Start(command, _father.get());
    return true;
  }

  std::unique_ptr<qor::Product> _product;
  QORHandle<QORSessionCommand> _father;
  std::size_t _liveBefore = 0;
  std::size_t _firstFact = 0;
};

TEST_F(EditCommand, RefusedEnteredLimitsSkipTheListsButNotTheRestAndTheCommandStillEnds) {
  struct Case {
    const char* path;
    std::vector<std::string> writes;
  };
  // SetLimits appears twice in each row: the first call succeeds and the second, with the entered
  // limits, is refused. No SetAuthorizedValues or SetMultipleValues follows the refusal, yet the
  // tolerances, precisions and texts are still written.
  const Case cases[] = {
      {"Bracket/Ratio",
       {"SetAuthorizedValues", "SetLimits", "SetRealValue", "SetLimits", "RemoveTolerances", "RemovePrecisions",
        "SetTitle", "SetRole", "SetDescription", "SetDisplayUnitSymbol"}},
      {"Bracket/Holes",
       {"SetAuthorizedValues", "SetLimits", "SetLimits", "RemoveTolerances", "RemovePrecisions", "SetTitle", "SetRole",
        "SetDescription", "SetDisplayUnitSymbol"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.path);
    // A new wrapper for each row restarts the count of limit calls; a shared one would work here
    // only because each OK makes exactly two.
    auto refusing = QORHandle<FaultyParameter>::Adopt(
        new FaultyParameter(QORIPLMParameter_var(Find(row.path)), Fault::RefusesEverySecondLimits));
    ASSERT_TRUE(StartEditing(refusing.get()));
    QORVidFraDialog* dialog = qor::FrontDialog();
    ASSERT_NE(dialog, nullptr);

    const std::size_t beforeOk = qor::FactCount();
    ASSERT_TRUE(qor::UserAccept(*dialog).done);
    // The refused SetLimits is in the list too, because the wrapper lets the inner parameter
    // record it before answering E_FAIL.
    EXPECT_EQ(OperationsSince(beforeOk, qor::FactKind::Write), row.writes);
    EXPECT_EQ(OperationsSince(beforeOk, qor::FactKind::Notification),
              std::vector<std::string>{"ZundrelOKNotification"});
    EXPECT_TRUE(QORDialogEngine::Running().empty());
  }
}

// The load ticks the percent boxes of a typed Real; tolerances and precisions it cannot read change
// neither the boxes nor the flags that follow them.
TEST_F(EditCommand, FailingSpreadReadersChangeNoPercentFlag) {
  auto spoiling = QORHandle<FaultyParameter>::Adopt(
      new FaultyParameter(QORIPLMParameter_var(Find("Bracket/Factor")), Fault::SpoilsFailedSpreadReads));
  ASSERT_TRUE(StartEditing(spoiling.get()));
  QORVidFraDialog* dialog = qor::FrontDialog();
  ASSERT_NE(dialog, nullptr);
  // The return type is spelled out as a reference; plain auto would deduce the editor's value type
  // and try to copy the widget.
  const auto editor = [dialog](const char* name) -> QORVidCtlLineEditor& {
    return *QORSysDynamicCast<QORVidCtlLineEditor>(QORVidCtlLineEditor::MetaObject(), qor::FindWidget(*dialog, name),
                                                   "QORVidCtlLineEditor");
  };
  // A failed ASSERT leaves only this lambda, not the test, so the steps after it still run.
  const auto typeAndFinish = [&editor](const char* name, const char* text) {
    ASSERT_TRUE(qor::UserType(editor(name), text).done);
    ASSERT_TRUE(qor::UserFinish(editor(name)).done);
  };
  std::size_t first = qor::FactCount();
  // 100.5 is too much only as a percentage, so the warning proves that the percent flag is still
  // on. Had the load taken the false that Spoiled left behind, 100.5 would be an ordinary
  // tolerance and no warning would come.
  typeAndFinish("PlmParamToleranceMinEditor", "100.5");
  typeAndFinish("PlmParamPrecisionMinEditor", "100.5");
  std::vector<std::string> warnings;
  for (const qor::Fact& fact : qor::FactsSince(first))
    if (fact.kind == qor::FactKind::Warning) warnings.push_back(fact.text);
  EXPECT_EQ(warnings,
            (std::vector<std::string>{"QORPLMParmEditPanel/ErrorTolPercent", "QORPLMParmEditPanel/ErrorPrecPercent"}));

  typeAndFinish("PlmParamToleranceMinEditor", "1");
  typeAndFinish("PlmParamToleranceMaxEditor", "2");
  // Moves the mark past the typing, so that the loop below sees only what OK writes.
  first = qor::FactCount();
  ASSERT_TRUE(qor::UserAccept(*dialog).done);
  std::vector<std::vector<std::string>> written;
  for (const qor::Fact& fact : qor::FactsSince(first))
    if (fact.kind == qor::FactKind::Write && fact.operation.starts_with("SetTolerance"))
      written.push_back(fact.arguments);
  // The second argument is the percent flag as written: "false" here would mean that the failed
  // read had reached it.
  EXPECT_EQ(written, (std::vector<std::vector<std::string>>{{"1", "true"}, {"2", "true"}}));
}

TEST_F(EditCommand, TheFalseLineIsWrittenFalseEvenWhereBothLiteralsReadTheSame) {
  // Must come before the dialog opens, since the combo's lines are filled from the resources then
  // in use. Without the catalog the two lines cannot be told apart by their text, so the value has
  // to come from the chosen line's index.
  const ResourcesWithoutLiterals resources;
  ASSERT_TRUE(StartEditing(Find("Bracket/Visible")));
  QORVidFraDialog* dialog = qor::FrontDialog();
  ASSERT_NE(dialog, nullptr);
  auto* combo = QORSysDynamicCast<QORVidCtlBaseCombo>(QORVidCtlBaseCombo::MetaObject(),
                                                      qor::FindWidget(*dialog, "BooleanCombo"), "QORVidCtlBaseCombo");
  ASSERT_NE(combo, nullptr);
  // Lines count from zero and the false one is second, so 1 turns the model's true into false.
  ASSERT_TRUE(qor::UserChoose(*combo, 1).done);

  const std::size_t beforeOk = qor::FactCount();
  ASSERT_TRUE(qor::UserAccept(*dialog).done);
  std::vector<std::vector<std::string>> written;
  for (const qor::Fact& fact : qor::FactsSince(beforeOk))
    if (fact.kind == qor::FactKind::Write && fact.operation == "SetBooleanValue") written.push_back(fact.arguments);
  EXPECT_EQ(written, (std::vector<std::vector<std::string>>{{"false"}}));
}

TEST_F(EditCommand, AnAcceptAfterTheCommandIsGoneCallsNothing) {
  ASSERT_TRUE(StartEditing(Find("Bracket/Ratio")));
  // This handle takes a reference of its own, so the dialog outlives the command that made it and
  // can still raise its event below.
  auto dialog = QORHandle<QORVidFraDialog>(qor::FrontDialog());
  ASSERT_TRUE(dialog);
  ASSERT_EQ(QORDialogEngine::Running().size(), 1u);

  QORDialogEngine::End(QORDialogEngine::Running().front());
  // Ending a command may only put off its destruction; the flush makes sure it is really gone
  // before the button is pressed.
  qor::FlushDelayedDestruction();
  ASSERT_TRUE(QORDialogEngine::Running().empty());

  const std::size_t beforeAccept = qor::FactCount();
  // RunEvent's true says that the event ran through without an error, and the two checks below
  // that nobody acted on it.
  EXPECT_TRUE(qor::RunEvent([&] { dialog->RaiseEvent(QORVidFraDialog::AcceptButtonClicked()); }));
  EXPECT_TRUE(OperationsSince(beforeAccept, qor::FactKind::Write).empty());
  EXPECT_TRUE(OperationsSince(beforeAccept, qor::FactKind::Notification).empty());
}

TEST_F(EditCommand, ActivateGivesNoCommandWithoutAParameterBehindThePath) {
  const QORIEdit_var edit = EditOf("Bracket/Ratio");
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->Activate(nullptr), nullptr);

  auto empty = QORHandle<QORPathElement>::Adopt(new QORPathElement(std::vector<QORBaseUnknown_var>{}));
  EXPECT_EQ(edit->Activate(empty.get()), nullptr);

  auto toObject = QORHandle<QORPathElement>::Adopt(new QORPathElement({QORBaseUnknown_var(Find("Bracket"))}));
  // The path is not empty here, but its last element is the Bracket object, which is no parameter.
  EXPECT_EQ(edit->Activate(toObject.get()), nullptr);
  EXPECT_TRUE(OperationsSince(_firstFact, qor::FactKind::CommandStarted).empty());
}

TEST_F(EditCommand, AnswersAsAStateCommandWithItsOwnResourceName) {
  auto created = QORBaseUnknown_var::Adopt(qor::CreateByName("QORPLMParmEditCmd"));
  auto* command =
      QORSysDynamicCast<QORStateCommand>(QORStateCommand::MetaObject(), created.get(), QORStateCommand::ClassName());
  ASSERT_NE(command, nullptr);
  // The command answers with the class it derives from and not with the name it was created under,
  // so code that looks for it by IsA must expect "QORStateCommand".
  EXPECT_STREQ(command->IsA(), "QORStateCommand");
  EXPECT_STREQ(command->GetName(), "PLMParmEditCmd");
  EXPECT_EQ(command->GetBehavior(), 0);
  EXPECT_EQ(command->GetCommandMode(), 1);
  EXPECT_STREQ(command->GetResourceFilename(0), "QORPLMParmEditCmd");
  EXPECT_STREQ(command->GetResourceFilename(-1), "QORPLMParmEditCmd");
  auto agent = QORHandle<QORDialogAgent>::Adopt(new QORDialogAgent("Reference"));
  // Level 1 leaves the command's own name and moves on to its base. The agent supplies the
  // expected name, so the test does not spell it out.
  EXPECT_STREQ(command->GetResourceFilename(1), agent->GetResourceFilename(0));
}

TEST_F(EditCommand, NotificationsHaveTheirMetaClassesInTheModulesFramework) {
  // A command makes both notifications, and with them their meta-classes.
  auto created = QORBaseUnknown_var::Adopt(qor::CreateByName("QORPLMParmEditCmd"));
  ASSERT_TRUE(created);
  for (const char* name : {"ZundrelOKNotification", "ZundrelCancelNotification"}) {
    SCOPED_TRACE(name);
    const QORMetaClass* meta = FindMetaObject(name);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetClassKind(), 1);
    // Compares the address of the direct base's meta-class, which is stricter than the IsAKindOf
    // check below: a class put in between would fail here.
    EXPECT_EQ(meta->GetBaseMetaClass(), QORNotification::MetaObject());
    EXPECT_STREQ(meta->GetType(), "QORNull");
    EXPECT_STREQ(meta->GetFramework(), "Zundrelkit");
    EXPECT_TRUE(meta->IsAKindOf("QORNotification"));
  }
}

} // namespace
