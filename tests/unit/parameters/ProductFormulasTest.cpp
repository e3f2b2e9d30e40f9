// The formulas of a product: set and refused as commands, recomputed when a command that changed
// what they read ends (within the command's change, in dependency order, each once), marked when
// they cannot be computed, and followed when a state is put back.
#include "ParameterTestSupport.h"

#include "Parameters/QORIPLMParameter.h"
#include "Platform/Formulas.h"
#include "Platform/ProductChanges.h"

namespace {

using qor::ChangeRecording;
using qor::FormulaCommand;
using qor::FormulaRefusal;
using qor::ProductChange;

// Mass = Density * Volume, Volume = Length * Width * Height; Count reads Length in another object.
const std::string kModel = R"({"format": "zundrel-model", "version": 1, "settings": {}, "root": {
  "id": "Bracket", "title": "Bracket", "parameters": [
    {"id": "Length", "type": "LengthParameter", "value": 0.1},
    {"id": "Width", "type": "LengthParameter", "value": 0.05},
    {"id": "Height", "type": "LengthParameter", "value": 0.02},
    {"id": "Density", "type": "DensityParameter", "value": 7850},
    {"id": "Volume", "type": "VolumeParameter", "value": 0.0001},
    {"id": "Mass", "type": "MassParameter", "value": 0.785, "max": {"value": 10, "mode": 1}},
    {"id": "Label", "type": "StringParameter", "value": "B"},
    {"id": "Painted", "type": "BooleanParameter", "value": false}],
  "children": [{"id": "Holes", "title": "Holes", "parameters": [
    {"id": "Pitch", "type": "LengthParameter", "value": 0.02},
    {"id": "Count", "type": "IntegerParameter", "value": 6}]}]}})";

// Starts each test from the Bracket model with three formulas in place, so Length reaches Mass
// through Volume and reaches Count in the child object directly. The helpers take full paths from
// the root.
class ProductFormulas : public qor::testing::SessionFixture {
protected:
  void SetUp() override {
    SessionFixture::SetUp();
    UseModel(kModel);
    // The stored values already agree with the formulas: 0.1 * 0.05 * 0.02 = 0.0001 m3, 7850 *
    // 0.0001 = 0.785 kg and floor(0.1 / 0.02) + 1 = 6. Tests can therefore rely on the numbers in
    // kModel.
    ASSERT_TRUE(Set("Bracket/Volume", "Length * Width * Height"));
    ASSERT_TRUE(Set("Bracket/Mass", "Density * Volume"));
    ASSERT_TRUE(Set("Bracket/Holes/Count", "floor(`Bracket/Length` / Pitch) + 1"));
    // Setting a formula is recorded as a write too, so the three above are dropped and a test sees
    // only its own.
    ForgetWrites();
  }
  bool Set(const std::string& path, const std::string& text, FormulaRefusal* refusal = nullptr) {
    return qor::SetFormula(product(), path, text, refusal);
  }
  QORIPLMParameter_var Parameter(const std::string& path) { return QORIPLMParameter_var(product().Find(path)); }
  // Gives -1 when the parameter has no value, a number that no parameter of the model holds.
  double Value(const std::string& path) {
    QORIValue_var value;
    Parameter(path)->GetValue(value);
    return value ? value->ValueAsReal() : -1.0;
  }
  std::string State(const std::string& path) { return qor::ReportFormula(product(), path).state; }
  /// "Path Operation Arguments..." of each write since the last ForgetWrites.
  std::vector<std::string> WriteLines() {
    std::vector<std::string> lines;
    for (const qor::Fact& fact : Writes()) {
      std::string line = fact.path + " " + fact.operation;
      for (const std::string& argument : fact.arguments)
        line += " " + argument;
      lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(ProductFormulas, ACommandRecomputesWhatDependsOnItsChangesInOrderEachOnceWithinItsChange) {
  // Opened before the command, so that the command's writes and the recomputes at its end fall
  // into the same change.
  ChangeRecording recording(product());
  {
    FormulaCommand command(product());
    // The three sizes are powers of two, so the expected texts are exact: 0.25 * 0.125 * 0.03125 =
    // 0.0009765625, and times 7850 that is 7.666015625. Count is floor(0.25 / 0.02) + 1 =
    // floor(12.5) + 1 = 13.
    Parameter("Bracket/Length")->SetRealValue(0.25);
    Parameter("Bracket/Width")->SetRealValue(0.125);
    Parameter("Bracket/Height")->SetRealValue(0.03125);
    // Three recomputes, of Count, Volume and Mass: Volume counts once although all three of its
    // inputs changed.
    EXPECT_EQ(command.End(), 3u);
  }
  const ProductChange change = recording.Finish();
  // Count and Volume read nothing of each other: either may come first; Mass comes after Volume.
  EXPECT_EQ(WriteLines(), (std::vector<std::string>{
                              "Bracket/Length SetRealValue 0.25",
                              "Bracket/Width SetRealValue 0.125",
                              "Bracket/Height SetRealValue 0.03125",
                              "Bracket/Holes/Count Recompute 13 from Bracket/Length",
                              "Bracket/Volume Recompute 0.0009765625m3 from Length, Width, Height",
                              "Bracket/Mass Recompute 7.666015625kg from Length, Width, Height",
                          }));
  // Three parameters written by hand and three recomputed.
  EXPECT_EQ(change.ChangedParameters().size(), 6u);
  // One change holds the command and its recomputes: taken back together.
  change.Undo();
  // The state is "ok" only if the stored mass and its inputs went back together; restoring the
  // sizes alone would leave it stale.
  EXPECT_EQ(State("Bracket/Mass"), "ok");
  EXPECT_EQ(Value("Bracket/Holes/Count"), 6);
}

TEST_F(ProductFormulas, WritesOutsideACommandAndUnchangedValuesRecomputeNothing) {
  // No command is open here, so nothing follows the write: Volume keeps 0.0001 while its formula
  // now gives 0.3 * 0.05 * 0.02 = 0.0003.
  Parameter("Bracket/Length")->SetRealValue(0.3);
  EXPECT_EQ(State("Bracket/Volume"), "stale");
  ForgetWrites();
  FormulaCommand command(product());
  // Height already holds 0.02 and no formula reads Label, so neither write gives the command
  // anything to recompute.
  Parameter("Bracket/Height")->SetRealValue(0.02);
  Parameter("Bracket/Label")->SetStringValue("C");
  EXPECT_EQ(command.End(), 0u);
  // Both writes are still recorded, even the one that left the value as it was.
  EXPECT_EQ(WriteLines().size(), 2u);
  // A command follows only its own changes. The staleness left by the earlier write to Length
  // stays until everything is recomputed.
  EXPECT_EQ(State("Bracket/Volume"), "stale");
  EXPECT_EQ(qor::RecomputeAll(product()), 3u);
  EXPECT_EQ(State("Bracket/Volume"), "ok");
  EXPECT_EQ(State("Bracket/Mass"), "ok");
}

TEST_F(ProductFormulas, ARefusedFormulaChangesNothingAndSaysWhereAndWhy) {
  struct Case {
    std::string path;
    std::string text;
    std::string key;
    // Counted from 1 within the formula text; 0 when the refusal concerns the formula as a whole,
    // as a cycle does.
    int column;
    // Left empty where only the key and the column are compared.
    std::string message;
  };
  // The column points at the start of the offending part: in "Density * Length" the name Length
  // begins at character 11. "(Density" has 8 characters, so the missing bracket is reported at 9,
  // just past the end. Length / Pitch is a plain real number, which an integer Count refuses
  // without floor.
  const std::vector<Case> cases = {
      {"Bracket/Mass", "Density * Length", "Formula/Dimension", 11,
       "Bracket/Mass: formula \"Density * Length\": column 11: a density times a length is kg m^-2, not a mass"},
      {"Bracket/Mass", "Densty * Volume", "Formula/Unknown", 1, ""},
      {"Bracket/Mass", "(Density", "Formula/Syntax", 9, ""},
      {"Bracket/Holes/Count", "`Bracket/Length` / Pitch", "Formula/Kind", 1, ""},
      {"Bracket/Length", "Mass / Density / Width / Height", "Formula/Cycle", 0,
       "Bracket/Length: formula \"Mass / Density / Width / Height\": a cycle: Bracket/Length uses Bracket/Mass, "
       "which uses Bracket/Volume, which uses Bracket/Length"},
      {"Bracket/Volume", "Volume", "Formula/Cycle", 0, ""},
  };
  for (const Case& refused : cases) {
    SCOPED_TRACE(refused.text);
    // The parameter's whole shown text is kept, so a change to its formula or its value would both
    // be noticed.
    const std::string before = product().ShowParameter(refused.path);
    FormulaRefusal refusal;
    ForgetWrites();
    EXPECT_FALSE(Set(refused.path, refused.text, &refusal));
    EXPECT_EQ(refusal.key, refused.key);
    EXPECT_EQ(refusal.column, refused.column);
    if (!refused.message.empty()) {
      EXPECT_EQ(refusal.message, refused.message);
    }
    EXPECT_EQ(product().ShowParameter(refused.path), before);
    // A refused attempt leaves exactly one record, the SetFormula itself with a negative result,
    // and no recompute.
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Writes()[0].operation, "SetFormula");
    EXPECT_LT(Writes()[0].result, 0);
  }
}

TEST_F(ProductFormulas, AFormulaThatCannotBeComputedMarksItsParameterAndKeepsItsValue) {
  FormulaCommand command(product());
  Parameter("Bracket/Density")->SetRealValue(200000); // 20 kg, past the upper limit of 10 kg
  command.End();
  // The refused result of 20 kg is not stored, nor cut down to the limit: the last good value
  // stays.
  EXPECT_DOUBLE_EQ(Value("Bracket/Mass"), 0.785);
  EXPECT_EQ(State("Bracket/Mass"), "Formula/Limits");
  const std::vector<qor::FormulaReport> problems = qor::FormulaProblems(product());
  // Mass is the only problem, since neither Volume nor Count reads Density.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].path, "Bracket/Mass");
  EXPECT_EQ(problems[0].stored.substr(problems[0].stored.size() - 3), " kg");

  // The formula is accepted because its names and dimensions are right; only the present value of
  // Width, 0.05 m, makes the divisor zero. Column 28 is the bracket that opens the divisor.
  ASSERT_TRUE(Set("Bracket/Mass", "Density * Volume * Width / (Width - 5 cm)"));
  EXPECT_EQ(State("Bracket/Mass"), "Formula/Domain");
  EXPECT_EQ(qor::ReportFormula(product(), "Bracket/Mass").column, 28);
}

TEST_F(ProductFormulas, UndoAndRedoOfAFormulaPutTheGraphBackWithTheState) {
  ChangeRecording recording(product());
  // Both edits go into the recorded change, so one Undo must bring back Volume's formula and take
  // away Density's.
  ASSERT_TRUE(qor::RemoveFormula(product(), "Bracket/Volume"));
  ASSERT_TRUE(Set("Bracket/Density", "Volume * 1 kg/m3 / 1 m3"));
  const ProductChange change = recording.Finish();
  // Volume no longer computed from Length: a cycle through it may be closed now.
  ASSERT_TRUE(Set("Bracket/Length", "Width * 2"));
  // Made and removed outside the recording, so Undo would not take this formula away. Width * 2 =
  // 0.1 is also what Length held before.
  qor::RemoveFormula(product(), "Bracket/Length");
  change.Undo();
  EXPECT_EQ(qor::ReportFormula(product(), "Bracket/Density").formula, "");
  // Density read Volume only through the formula just undone, so Mass is the one reader left.
  EXPECT_EQ(qor::FormulaReaders(product(), "Bracket/Volume"), std::vector<std::string>{"Bracket/Mass"});
  FormulaRefusal refusal;
  // Volume reads Length again, so this closes a cycle. The refusal shows that the dependencies
  // came back and not just the formula texts.
  EXPECT_FALSE(Set("Bracket/Length", "Volume / Width / Height", &refusal));
  EXPECT_EQ(refusal.key, "Formula/Cycle");
  change.Redo();
  EXPECT_EQ(State("Bracket/Density"), "ok");
  // Redo takes Volume's formula away again, and with it everything Volume read.
  EXPECT_EQ(qor::FormulaInputs(product(), "Bracket/Volume"), std::vector<std::string>{});
}

TEST_F(ProductFormulas, UsesAndUsedByNameThePaths) {
  // Inputs come in the order in which the formula names them.
  EXPECT_EQ(qor::FormulaInputs(product(), "Bracket/Holes/Count"),
            (std::vector<std::string>{"Bracket/Length", "Bracket/Holes/Pitch"}));
  // Volume's formula was set before Count's, so the readers are not listed in the order in which
  // their formulas were set.
  EXPECT_EQ(qor::FormulaReaders(product(), "Bracket/Length"),
            (std::vector<std::string>{"Bracket/Holes/Count", "Bracket/Volume"}));
}

TEST_F(ProductFormulas, BooleanAndStringFormulasCompute) {
  // True at first, as 0.785 kg is above 500 g and Label is "B". The next formula turns Label into
  // "short", because 0.1 m is below 150 mm, so Painted must be computed after Label to end up
  // "ok".
  ASSERT_TRUE(Set("Bracket/Painted", "Mass > 500 g and Label == \"B\""));
  ASSERT_TRUE(Set("Bracket/Label", "if(Length > 150 mm, \"long\", \"short\")"));
  qor::RecomputeAll(product());
  QORIValue_var value;
  Parameter("Bracket/Label")->GetValue(value);
  EXPECT_EQ(value->ValueAsText().Utf8(), "short");
  EXPECT_EQ(State("Bracket/Painted"), "ok");
  // Everything is up to date by now, so going through the readers of Length recomputes none of
  // them.
  EXPECT_EQ(qor::RecomputeDependents(product(), {"Bracket/Length"}), 0u);
}

} // namespace

// Formulas read at load, in any order: names further down the file and in other objects found,
// cycles and refusals marked, nothing computed or written.
const std::string kLoaded = R"({"format": "zundrel-model", "version": 1, "settings": {}, "root": {
  "id": "Frame", "title": "Frame", "parameters": [
    {"id": "Total", "type": "LengthParameter", "value": 0.5, "formula": "`Frame/Leg/Length` * 2 + Gap"},
    {"id": "Gap", "type": "LengthParameter", "value": 0.1},
    {"id": "A", "type": "RealParameter", "value": 1, "formula": "B + 1"},
    {"id": "B", "type": "RealParameter", "value": 2, "formula": "C * 2"},
    {"id": "C", "type": "RealParameter", "value": 3, "formula": "A - 1"},
    {"id": "D", "type": "RealParameter", "value": 4, "formula": "A + 1"},
    {"id": "Odd", "type": "IntegerParameter", "value": 1, "formula": "Gap / 1 mm"},
    {"id": "Typo", "type": "RealParameter", "value": 1, "formula": "Gapp"}],
  "children": [{"id": "Leg", "title": "Leg", "parameters": [
    {"id": "Length", "type": "LengthParameter", "value": 0.2}]}]}})";

// Works on the formulas that kLoaded brings with it; no formula is set before a test starts. State
// takes an id directly under Frame.
class LoadedFormulas : public qor::testing::SessionFixture {
protected:
  void SetUp() override {
    SessionFixture::SetUp();
    UseModel(kLoaded);
  }
  std::string State(const std::string& id) { return qor::ReportFormula(product(), "Frame/" + id).state; }
};

TEST_F(LoadedFormulas, LoadingMarksWhatCannotBeComputedAndWritesNothing) {
  EXPECT_TRUE(Writes().empty());
  // 0.2 * 2 + 0.1 = 0.5 is the stored value. The formula names a parameter of a child object that
  // comes later in the text.
  EXPECT_EQ(State("Total"), "ok");
  for (const std::string id : {"A", "B", "C"})
    EXPECT_EQ(State(id), "Formula/Cycle") << id;
  // What reads a cycle is not on it: computed from the stored values.
  EXPECT_EQ(State("D"), "stale");
  // Gap / 1 mm is a real number, which an integer parameter does not take even when it happens to
  // be whole.
  EXPECT_EQ(State("Odd"), "Formula/Kind");
  EXPECT_EQ(State("Typo"), "Formula/Unknown");
  // The cycle is told from the parameter asked about and ends where it began.
  EXPECT_EQ(qor::ReportFormula(product(), "Frame/B").message,
            "Frame/B: formula \"C * 2\": a cycle: Frame/B uses Frame/C, which uses Frame/A, which uses Frame/B");
  const qor::FormulaReport stale = qor::ReportFormula(product(), "Frame/D");
  EXPECT_EQ(stale.stored, "4");
  // Computed from A's stored 1, giving 1 + 1 = 2 beside the stored 4.
  EXPECT_EQ(stale.computed, "2");
  // A, B, C, D, Odd and Typo: a stale value counts as a problem as well as a marked one.
  EXPECT_EQ(qor::FormulaProblems(product()).size(), 6u);
  // The formula is written back exactly as it was read.
  EXPECT_NE(product().ToText().find(R"("formula": "`Frame/Leg/Length` * 2 + Gap")"), std::string::npos);
}

TEST_F(LoadedFormulas, ACycleLoadedIsMendedByAFormulaThatBreaksIt) {
  // Setting C is enough to bring the others up to date: B = 5 * 2 = 10, A = 10 + 1 = 11 and D = 11
  // + 1 = 12.
  ASSERT_TRUE(qor::SetFormula(product(), "Frame/C", "5"));
  for (const std::string id : {"A", "B", "C", "D"})
    EXPECT_EQ(State(id), "ok") << id;
  QORIValue_var value;
  QORIPLMParameter_var(product().Find("Frame/D"))->GetValue(value);
  EXPECT_EQ(value->ValueAsReal(), 12.0);
}
