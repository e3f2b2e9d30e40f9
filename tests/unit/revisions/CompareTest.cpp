// Comparing two states: each changed field old → new as people read it, nodes added and removed,
// orders and publications, narrowed to a path, and the JSON for tools.
#include "RevisionsTestSupport.h"

#include "Platform/ProductCompare.h"

#include <functional>

namespace {

using namespace zundrel::testing;

/// The difference from the sample to the sample changed by `edit`.
qor::ProductDifference CompareEdited(const std::function<void(Json&)>& edit, std::string_view prefix = {}) {
  // Each call of BracketModel gives its own copy, so the edit reaches only the second state. The
  // unedited sample stands first, which makes the sample the old side of each line. An empty
  // prefix compares everything.
  Json model = BracketModel();
  edit(model);
  return qor::CompareStates(StateOfModel(BracketModel()), StateOfModel(model), prefix);
}

// One edit of one node and the line it must produce. The edit is handed the entry found at `path`,
// not the model. PrintTo makes a failing test show the case's name instead of its raw bytes.
struct FieldCase {
  const char* name;
  const char* path;
  std::function<void(Json& entry)> edit;
  const char* shown; // the one field line of the text
  friend void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }
};

class ChangedFieldTest : public testing::TestWithParam<FieldCase> {};

// The whole text is compared, so a stray line about settings or publications would fail too. For
// LengthInMillimetres it must be "changed parameter Bracket/Length", then the line "  value: 120
// mm → 125 mm".
TEST_P(ChangedFieldTest, IsShownInDisplayUnits) {
  const FieldCase& c = GetParam();
  const qor::ProductDifference difference = CompareEdited([&](Json& model) { c.edit(EntryAt(model, c.path)); });
  ASSERT_EQ(difference.changed.size(), 1u);
  EXPECT_EQ(difference.changed[0].path, c.path);
  EXPECT_TRUE(difference.added.empty() && difference.removed.empty() && difference.orders.empty());
  EXPECT_EQ(qor::DifferenceText(difference), "changed " + std::string(qor::NodeKindName(difference.changed[0].kind)) +
                                                 " " + c.path + "\n" + c.shown + "\n");
}

// Values are stored in base units and shown in the parameter's display unit: 0.125 m reads 125 mm,
// 0.0762 m divided by 0.0254 reads 3 in, 0.7853981633974483 rad reads 45 deg, and 0.09 kg reads 90
// g. Tolerances are already in the display unit, so 0.03 stays 0.03 in. The names end up in the
// test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fields, ChangedFieldTest,
    testing::Values(
        FieldCase{"LengthInMillimetres", "Bracket/Length", [](Json& e) { e["value"] = 0.125; },
                  "  value: 120 mm \u2192 125 mm"},
        FieldCase{"LengthInInches", "Bracket/Width", [](Json& e) { e["value"] = 0.0762; }, "  value: 2 in \u2192 3 in"},
        FieldCase{"AngleInDegrees", "Bracket/BendAngle", [](Json& e) { e["value"] = 0.7853981633974483; },
                  "  value: 90 deg \u2192 45 deg"},
        FieldCase{"MassInGrams", "Bracket/Mass", [](Json& e) { e["value"] = 0.09; }, "  value: 85 g \u2192 90 g"},
        FieldCase{"DisplayUnitAlone", "Bracket/Length", [](Json& e) { e["displayUnit"] = "cm"; },
                  "  displayUnit: \"mm\" \u2192 \"cm\""},
        FieldCase{"IntegerAsWritten", "Bracket/HoleCount", [](Json& e) { e["value"] = 6; }, "  value: 4 \u2192 6"},
        FieldCase{"RealAsWritten", "Bracket/SafetyFactor", [](Json& e) { e["value"] = 2.25; },
                  "  value: 1.5 \u2192 2.25"},
        FieldCase{"StringQuoted", "Bracket/Material", [](Json& e) { e["value"] = "Steel S235"; },
                  "  value: \"Aluminium 5754\" \u2192 \"Steel S235\""},
        FieldCase{"BooleanValue", "Bracket/Deburred", [](Json& e) { e["value"] = false; },
                  "  value: true \u2192 false"},
        FieldCase{"ValueAdded", "Bracket/Painted", [](Json& e) { e["value"] = true; }, "  value: none \u2192 true"},
        FieldCase{"TitleQuoted", "Bracket/Length", [](Json& e) { e["title"] = "Overall length"; },
                  "  title: \"Length\" \u2192 \"Overall length\""},
        FieldCase{"UpperBoundIncluded", "Bracket/Length", [](Json& e) { e["max"]["mode"] = 1; },
                  "  max: < 300 mm \u2192 \u2264 300 mm"},
        FieldCase{"LowerBoundRemoved", "Bracket/Length", [](Json& e) { e.erase("min"); },
                  "  min: \u2265 50 mm \u2192 none"},
        // Modes 1 and 3 both include the bound: the JSON tells them apart.
        FieldCase{"ModesThatReadAlike", "Bracket/Length", [](Json& e) { e["min"]["mode"] = 3; },
                  "  min: {\"value\":0.05,\"mode\":1} \u2192 {\"value\":0.05,\"mode\":3}"},
        FieldCase{"TolerancesInTheDisplayUnit", "Bracket/Width", [](Json& e) { e["tolerances"]["max"] = 0.03; },
                  "  tolerances: 0.01 / 0.02 in \u2192 0.01 / 0.03 in"},
        FieldCase{"TolerancesInPercent", "Bracket/Length",
                  [](Json& e) {
                    // The tolerance object is replaced whole. With the percent flag set, the two
                    // numbers are shown as they are, with no unit conversion.
                    e["tolerances"] = {{"min", 2}, {"max", 2}, {"percent", true}};
                  },
                  "  tolerances: 1 / 1 % \u2192 2 / 2 %"},
        FieldCase{"AuthorizedValues", "Bracket/Thickness", [](Json& e) { e["authorized"].push_back(0.006); },
                  "  authorized: {2 mm; 3 mm; 4 mm; 5 mm} \u2192 {2 mm; 3 mm; 4 mm; 5 mm; 6 mm}"},
        FieldCase{"MultipleValues", "Bracket/HoleDiameter", [](Json& e) { e["multiple"].erase(2); },
                  "  multiple: {5.5 mm; 6.6 mm; 9 mm} \u2192 {5.5 mm; 6.6 mm}"},
        FieldCase{"NavigationTarget", "Bracket/Arm.1/Thickness", [](Json& e) { e["navigationOf"] = "Bracket/Width"; },
                  "  navigationOf: \"Bracket/Thickness\" \u2192 \"Bracket/Width\""},
        FieldCase{"ObjectTitle", "Bracket/Arm.1", [](Json& e) { e["title"] = "Left arm"; },
                  "  title: \"Arm\" \u2192 \"Left arm\""}),
    [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST(CompareTest, NumbersOneStepApartReadApartAndExactly) {
  // nextafter gives the very next double above 0.12, the smallest change a value can have.
  // Rounding for display must not make the two read the same.
  const qor::ProductDifference difference =
      CompareEdited([](Json& model) { EntryAt(model, "Bracket/Length")["value"] = std::nextafter(0.12, 1.0); });
  ASSERT_EQ(difference.changed.size(), 1u);
  // at() throws when the field list is empty, where an index would read past its end.
  const qor::FieldDifference& field = difference.changed[0].fields.at(0);
  EXPECT_EQ(field.shownBefore, "120 mm");
  EXPECT_NE(field.shownAfter, field.shownBefore);
  // The three last characters are the space and the unit, so the extra digits do not cost the
  // value its unit.
  EXPECT_EQ(field.shownAfter.substr(field.shownAfter.size() - 3), " mm") << field.shownAfter;
  // The digits shown read back as the very number stored.
  const double shown = std::stod(field.shownAfter) / 1000;
  // stod stops at the space before the unit, and dividing by 1000 turns millimetres back into
  // metres. The comparison is exact, so the text must carry enough digits to restore the stored
  // double.
  EXPECT_EQ(shown, std::nextafter(0.12, 1.0)) << field.shownAfter;
}

TEST(CompareTest, StatesOfOneProductWrittenTwoWaysAreEqual) {
  // Fields written out at their defaults load as the same parameter: nothing differs.
  const qor::ProductDifference difference = CompareEdited([](Json& model) {
    EntryAt(model, "Bracket/Length")["valueMode"] = 1;
    // Erasing the role and writing it again can at most move the key within the entry; its value
    // is the sample's.
    EntryAt(model, "Bracket/Width").erase("role");
    EntryAt(model, "Bracket/Width")["role"] = "OverallWidth";
  });
  EXPECT_TRUE(difference.Empty()) << qor::DifferenceText(difference);
  // An empty difference gives an empty text, with no heading, which is what lets other tests
  // compare against "".
  EXPECT_EQ(qor::DifferenceText(difference), "");
}

TEST(CompareTest, NodesAddedAndRemovedAreNoReordering) {
  const qor::ProductDifference difference = CompareEdited([](Json& model) {
    Json& parameters = model["root"]["parameters"];
    // The erase comes before the insert: with Color put in at place 2 first, Painted would have
    // moved from 11 to 12.
    parameters.erase(11); // Painted
    parameters.insert(parameters.begin() + 2, Json{{"id", "Color"}, {"type", "StringParameter"}, {"value", "Red"}});
    // PitchX goes, and PitchY and EdgeDistance stay in their old order to each other.
    EntryAt(model, "Bracket/HolePattern")["parameters"].erase(0);
  });
  // The neighbours have shifted places, yet no "reordered" line may appear: only a change in the
  // order of nodes that both states hold counts as one.
  EXPECT_EQ(qor::DifferenceText(difference), "added parameter Bracket/Color\n"
                                             "removed parameter Bracket/Painted\n"
                                             "removed parameter Bracket/HolePattern/PitchX\n");
}

TEST(CompareTest, ReorderingAndPublicationsAreOneFieldEach) {
  const qor::ProductDifference difference = CompareEdited([](Json& model) {
    Json& pattern = EntryAt(model, "Bracket/HolePattern")["parameters"];
    // Swapping the outer two of three gives EdgeDistance, PitchY, PitchX. It is reported as one
    // line with both full orders, not as a move of each node.
    std::swap(pattern[0], pattern[2]);
    model["root"]["publications"].push_back({{"name", "ArmWidth"}, {"target", "Bracket/Arm.1/Width"}});
  });
  EXPECT_EQ(qor::DifferenceText(difference),
            "reordered Bracket/HolePattern: PitchX, PitchY, EdgeDistance \u2192 EdgeDistance, PitchY, PitchX\n"
            "changed publications: BracketLength (Bracket/Length) \u2192 BracketLength (Bracket/Length), "
            "ArmWidth (Bracket/Arm.1/Width)\n");
}

TEST(CompareTest, PrefixNarrowsToAPathAndWhatItHolds) {
  // The edits fall on both sides of the prefix: Bracket/Length and the settings lie outside
  // Bracket/Arm.1, while the width, the removed Length and the new publication's target lie in it.
  const auto edit = [](Json& model) {
    EntryAt(model, "Bracket/Length")["value"] = 0.125;
    EntryAt(model, "Bracket/Arm.1/Width")["value"] = 0.03;
    EntryAt(model, "Bracket/Arm.1")["parameters"].erase(1);
    model["root"]["publications"].push_back({{"name", "ArmWidth"}, {"target", "Bracket/Arm.1/Width"}});
    model["settings"]["decimals"]["Length"] = 2;
  };
  // Publications are narrowed by their target. BracketLength points outside the prefix and drops
  // out of both sides, so the old list reads "none" although the sample does publish something.
  EXPECT_EQ(qor::DifferenceText(CompareEdited(edit, "Bracket/Arm.1")),
            "removed parameter Bracket/Arm.1/Length\n"
            "changed parameter Bracket/Arm.1/Width\n"
            "  value: 25 mm \u2192 30 mm\n"
            "changed publications: none \u2192 ArmWidth (Bracket/Arm.1/Width)\n");
  // A prefix is a path, not the start of a text.
  EXPECT_TRUE(CompareEdited(edit, "Bracket/Arm").Empty());
  // A trailing slash is not trimmed: the prefix then matches nothing, although Bracket/Length
  // itself was changed.
  EXPECT_TRUE(CompareEdited(edit, "Bracket/Length/").Empty());
  const qor::ProductDifference whole = CompareEdited(edit);
  ASSERT_EQ(whole.settings.size(), 1u);
  EXPECT_EQ(whole.settings[0].field, "decimals");
  // rfind with position 0 can only match at the start, so this asks that the text begin with the
  // settings. They are shown as JSON, the whole decimals object on each side, though only Length
  // went from 3 to 2.
  EXPECT_EQ(qor::DifferenceText(whole).rfind("changed settings\n"
                                             "  decimals: {\"Angle\":2,\"Length\":3,\"Mass\":1} \u2192 "
                                             "{\"Angle\":2,\"Length\":2,\"Mass\":1}\n",
                                             0),
            0u)
      << qor::DifferenceText(whole);
}

TEST(CompareTest, JsonGivesValuesAsTheModelFileHoldsThem) {
  const qor::ProductDifference difference = CompareEdited([](Json& model) {
    EntryAt(model, "Bracket/Length")["value"] = 0.125;
    EntryAt(model, "Bracket/Length").erase("min");
    model["root"]["parameters"].erase(11);
  });
  // The two names are carried into "from" and "to" as given.
  const Json document = Json::parse(qor::DifferenceJson(difference, "a.zmodel.json", "b.zmodel.json"));
  EXPECT_EQ(document["from"], "a.zmodel.json");
  EXPECT_EQ(document["to"], "b.zmodel.json");
  EXPECT_EQ(document["equal"], false);
  // A removed node is listed by path and kind alone, without its fields.
  EXPECT_EQ(document["removed"], Json::parse(R"([{"path":"Bracket/Painted","kind":"parameter"}])"));
  const Json& fields = document["changed"][0]["fields"];
  ASSERT_EQ(fields.size(), 2u);
  // "old" and "new" hold the stored numbers, in metres, for tools to calculate with; the shown
  // texts stand beside them in millimetres.
  EXPECT_EQ(fields[0], Json::parse(R"({"field":"value","old":0.12,"new":0.125,"oldShown":"120 mm",)"
                                   R"("newShown":"125 mm"})"));
  EXPECT_EQ(fields[1]["field"], "min");
  // A field that was erased has null as its new value.
  EXPECT_TRUE(fields[1]["new"].is_null());
  // Unchanged publications are null, while unchanged orders are an empty array. Removing Painted
  // does not count as an order change here either.
  EXPECT_TRUE(document["publications"].is_null());
  EXPECT_EQ(document["orders"], Json::array());
  // A difference built with no content stands for two equal states.
  const Json equal = Json::parse(qor::DifferenceJson({}, "a", "a"));
  EXPECT_EQ(equal["equal"], true);
}

} // namespace
