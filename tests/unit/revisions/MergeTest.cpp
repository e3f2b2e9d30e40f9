// The three-way merge: one-sided and same changes taken, different ones listed as conflicts and
// resolved with ours or theirs for all, a path or one field; nodes added and removed on either side.
#include "RevisionsTestSupport.h"

#include "Platform/ProductCompare.h"
#include "Platform/ProductMerge.h"

#include <functional>

namespace {

using namespace zundrel::testing;

using Edit = std::function<void(Json& model)>;

// Each call starts from a new sample, so edits never build on one another between models.
Json Edited(const Edit& edit) {
  Json model = BracketModel();
  edit(model);
  return model;
}

// The sample is the ancestor, and each side is the sample with its own edit. Without resolutions
// the conflicts stay open.
qor::MergeOutcome MergeEdits(const Edit& ours, const Edit& theirs,
                             const std::vector<qor::MergeResolution>& taken = {}) {
  return qor::MergeStates(StateOfModel(BracketModel()), StateOfModel(Edited(ours)), StateOfModel(Edited(theirs)),
                          taken);
}

/// What differs between the merged state, loaded as a product, and the model `expected`: "" when
/// nothing does.
std::string DifferenceFrom(const Json& expected, const qor::MergeOutcome& outcome) {
  std::string error;
  // Loading the merged text checks more than a comparison of states would: the result must also be
  // a product that can be read. A failed load returns its reason, which no test takes for "".
  std::unique_ptr<qor::Product> merged = qor::Product::LoadFromText(qor::ModelTextOf(outcome.merged), "merged", error);
  if (!merged) return "the merged state does not load: " + error;
  return qor::DifferenceText(qor::CompareStates(StateOfModel(expected), qor::StateOf(*merged)));
}

// No path means the whole merge, and an empty field means whatever field is in conflict.
const qor::MergeResolution kOurs{qor::MergeSide::Ours, std::nullopt, ""};
const qor::MergeResolution kTheirs{qor::MergeSide::Theirs, std::nullopt, ""};

// The path is always set here, even when empty. An empty path is not the same as none: it stands
// for the settings, as in the ":decimals" case further down.
qor::MergeResolution Take(qor::MergeSide side, const std::string& path, const std::string& field = "") {
  return {side, path, field};
}

// Both sides edit the entry Bracket/Length, one its value and the other its title. That is no
// conflict, because the merge works by field and not by node.
TEST(MergeTest, ChangesOfDifferentFieldsAreAllTaken) {
  const Edit ours = [](Json& m) {
    EntryAt(m, "Bracket/Length")["value"] = 0.15;
    EntryAt(m, "Bracket/Width")["title"] = "Plate width";
  };
  const Edit theirs = [](Json& m) {
    EntryAt(m, "Bracket/Length")["title"] = "Plate length";
    std::swap(EntryAt(m, "Bracket/HolePattern")["parameters"][0], EntryAt(m, "Bracket/HolePattern")["parameters"][1]);
    m["root"]["publications"].push_back({{"name", "Width"}, {"target", "Bracket/Width"}});
  };
  const qor::MergeOutcome outcome = MergeEdits(ours, theirs);
  EXPECT_TRUE(outcome.Clean()) << qor::ConflictsText(outcome.conflicts);
  // The comma runs ours and then theirs on one model. As they touch different fields, the other
  // order would give the same.
  EXPECT_EQ(DifferenceFrom(Edited([&](Json& m) { ours(m), theirs(m); }), outcome), "");
}

// Equal results count as agreement for a plain value, for an order and for a publication list
// emptied by both.
TEST(MergeTest, TheSameChangeOnBothSidesIsNoConflict) {
  const Edit both = [](Json& m) {
    EntryAt(m, "Bracket/Length")["value"] = 0.15;
    std::swap(m["root"]["parameters"][0], m["root"]["parameters"][1]);
    m["root"]["publications"] = Json::array();
  };
  const qor::MergeOutcome outcome = MergeEdits(both, both);
  EXPECT_TRUE(outcome.Clean()) << qor::ConflictsText(outcome.conflicts);
  EXPECT_EQ(DifferenceFrom(Edited(both), outcome), "");
}

// Each side changes the same single field, so the whole model of a side is also the expected
// result of resolving in its favour.
struct ConflictCase {
  const char* name;
  const char* path;
  const char* field;
  Edit ours;
  Edit theirs;
  const char* shown; // ancestor, ours and theirs as ConflictsText writes them
  friend void PrintTo(const ConflictCase& c, std::ostream* out) { *out << c.name; }
};

class ConflictTest : public testing::TestWithParam<ConflictCase> {};

TEST_P(ConflictTest, IsListedAndResolvedEitherWay) {
  const ConflictCase& c = GetParam();
  const qor::MergeOutcome open = MergeEdits(c.ours, c.theirs);
  // An ASSERT, because the next lines read the first conflict and would go past the end of an
  // empty list.
  ASSERT_EQ(open.conflicts.size(), 1u) << qor::ConflictsText(open.conflicts);
  EXPECT_EQ(open.conflicts[0].path, c.path);
  EXPECT_EQ(open.conflicts[0].field, c.field);
  EXPECT_EQ(qor::ConflictsText(open.conflicts), std::string(c.path) + ": " + c.field + "\n" + c.shown);
  EXPECT_FALSE(open.Clean());

  // The same conflict is settled in four ways: for the whole merge by either side, by path and
  // field, and by path alone. Each is paired with the edit whose model must come out.
  for (const auto& [resolution, side] : {std::pair{kOurs, c.ours}, std::pair{kTheirs, c.theirs},
                                         std::pair{Take(qor::MergeSide::Ours, c.path, c.field), c.ours},
                                         std::pair{Take(qor::MergeSide::Theirs, c.path), c.theirs}}) {
    // The merge is run again from the start with the resolution given; the open outcome is not
    // changed.
    const qor::MergeOutcome resolved = MergeEdits(c.ours, c.theirs, {resolution});
    EXPECT_TRUE(resolved.Clean()) << qor::ConflictsText(resolved.conflicts);
    ASSERT_EQ(resolved.resolved.size(), 1u);
    // A settled conflict moves to the resolved list and remembers the side taken.
    EXPECT_EQ(resolved.resolved[0].taken, resolution.side);
    EXPECT_EQ(DifferenceFrom(Edited(side), resolved), "") << qor::MergeSideName(resolution.side);
  }
}

// The texts show values in display units, so 0.15 reads 150 mm. In the Limit case theirs erases
// the bound, which counts as a change to "none" and clashes with ours, which turns ≤ 4 in into < 4
// in.
INSTANTIATE_TEST_SUITE_P(
    Fields, ConflictTest,
    testing::Values(
        ConflictCase{"Value", "Bracket/Length", "value", [](Json& m) { EntryAt(m, "Bracket/Length")["value"] = 0.15; },
                     [](Json& m) { EntryAt(m, "Bracket/Length")["value"] = 0.2; },
                     "  ancestor: 120 mm\n  ours:     150 mm\n  theirs:   200 mm\n"},
        ConflictCase{"Title", "Bracket/Arm.1", "title", [](Json& m) { EntryAt(m, "Bracket/Arm.1")["title"] = "Left"; },
                     [](Json& m) { EntryAt(m, "Bracket/Arm.1")["title"] = "Right"; },
                     "  ancestor: \"Arm\"\n  ours:     \"Left\"\n  theirs:   \"Right\"\n"},
        ConflictCase{"Limit", "Bracket/Width", "max", [](Json& m) { EntryAt(m, "Bracket/Width")["max"]["mode"] = 2; },
                     [](Json& m) { EntryAt(m, "Bracket/Width").erase("max"); },
                     "  ancestor: \u2264 4 in\n  ours:     < 4 in\n  theirs:   none\n"},
        ConflictCase{"Order", "Bracket/HolePattern", "order",
                     [](Json& m) {
                       // PitchX, PitchY, EdgeDistance becomes PitchY, PitchX, EdgeDistance.
                       Json& list = EntryAt(m, "Bracket/HolePattern")["parameters"];
                       std::swap(list[0], list[1]);
                     },
                     [](Json& m) {
                       // This gives PitchX, EdgeDistance, PitchY. The two sides swap different
                       // pairs, but an order is one field, so the moves are not combined.
                       Json& list = EntryAt(m, "Bracket/HolePattern")["parameters"];
                       std::swap(list[1], list[2]);
                     },
                     "  ancestor: PitchX, PitchY, EdgeDistance\n  ours:     PitchY, PitchX, EdgeDistance\n"
                     "  theirs:   PitchX, EdgeDistance, PitchY\n"},
        ConflictCase{"Publications", "Bracket", "publications",
                     [](Json& m) { m["root"]["publications"][0]["name"] = "Length"; },
                     [](Json& m) { m["root"]["publications"] = Json::array(); },
                     "  ancestor: BracketLength (Bracket/Length)\n  ours:     Length (Bracket/Length)\n"
                     "  theirs:   none\n"}),
    [](const testing::TestParamInfo<ConflictCase>& info) { return std::string(info.param.name); });

// Three conflicts meet three resolutions of different reach. The title is settled by path and
// field, the value of Bracket/Length by its path, and the width by the one for all.
TEST(MergeTest, TheNarrowestResolutionDecides) {
  const Edit ours = [](Json& m) {
    EntryAt(m, "Bracket/Length")["value"] = 0.15;
    EntryAt(m, "Bracket/Length")["title"] = "Ours";
    EntryAt(m, "Bracket/Width")["value"] = 0.06;
  };
  const Edit theirs = [](Json& m) {
    EntryAt(m, "Bracket/Length")["value"] = 0.2;
    EntryAt(m, "Bracket/Length")["title"] = "Theirs";
    EntryAt(m, "Bracket/Width")["value"] = 0.07;
  };
  // The order of the list must not matter. If the first match won, the value of Bracket/Length
  // would be theirs, 0.2; if the last won, its title would be "Ours". The expected result has 0.15
  // and "Theirs".
  const qor::MergeOutcome outcome = MergeEdits(
      ours, theirs,
      {Take(qor::MergeSide::Theirs, "Bracket/Length", "title"), kTheirs, Take(qor::MergeSide::Ours, "Bracket/Length")});
  EXPECT_TRUE(outcome.Clean());
  ASSERT_EQ(outcome.resolved.size(), 3u);
  EXPECT_EQ(DifferenceFrom(Edited([](Json& m) {
                             EntryAt(m, "Bracket/Length")["value"] = 0.15;
                             EntryAt(m, "Bracket/Length")["title"] = "Theirs";
                             EntryAt(m, "Bracket/Width")["value"] = 0.07;
                           }),
                           outcome),
            "");
}

// `read` is empty when the text is refused, and `error` then holds the message; otherwise the
// error must stay empty.
struct ResolutionCase {
  const char* side;
  const char* target;
  std::optional<qor::MergeResolution> read;
  const char* error;
};

class ResolutionTextTest : public testing::TestWithParam<ResolutionCase> {};

TEST_P(ResolutionTextTest, ReadsSideAndTarget) {
  std::string error;
  EXPECT_EQ(qor::ParseResolution(GetParam().side, GetParam().target, error), GetParam().read);
  EXPECT_EQ(error, GetParam().error);
}

// An empty target gives no path, so it covers the whole merge, while ":decimals" gives an empty
// path with a field and so reaches a single setting. In "Bracket/Ratio:1" the part after the colon
// names no field, so the whole text remains a path.
INSTANTIATE_TEST_SUITE_P(
    Texts, ResolutionTextTest,
    testing::Values(
        ResolutionCase{"ours", "", kOurs, ""},
        ResolutionCase{"theirs", "Bracket/Length", Take(qor::MergeSide::Theirs, "Bracket/Length"), ""},
        ResolutionCase{"ours", "Bracket/Length:value", Take(qor::MergeSide::Ours, "Bracket/Length", "value"), ""},
        ResolutionCase{"ours", "Bracket/Arm.1:order", Take(qor::MergeSide::Ours, "Bracket/Arm.1", "order"), ""},
        ResolutionCase{"ours", "Bracket:publications", Take(qor::MergeSide::Ours, "Bracket", "publications"), ""},
        // An id may hold ':'; what follows it is a field only when it names one.
        ResolutionCase{"ours", "Bracket/Ratio:1", Take(qor::MergeSide::Ours, "Bracket/Ratio:1"), ""},
        ResolutionCase{"ours", "Bracket/a:b/c", Take(qor::MergeSide::Ours, "Bracket/a:b/c"), ""},
        ResolutionCase{"theirs", ":decimals", Take(qor::MergeSide::Theirs, "", "decimals"), ""},
        ResolutionCase{"mine", "", std::nullopt, "'mine' is no side of a merge: write ours or theirs"}));

// Parameters the sample does not hold, so that inserting one makes a new node.
const Json kColor{{"id", "Color"}, {"type", "StringParameter"}, {"value", "Red"}};
const Json kFinish{{"id", "Finish"}, {"type", "StringParameter"}, {"value", "Matt"}};

TEST(MergeTest, NodesAddedOnEachSideAreBothTakenInTheirPlaces) {
  // Ours becomes Length, Color, Width, Thickness and so on.
  const Edit ours = [](Json& m) { m["root"]["parameters"].insert(m["root"]["parameters"].begin() + 1, kColor); };
  const Edit theirs = [](Json& m) {
    // Theirs first becomes Length, Width, Thickness, Finish; the swap then makes it Width, Length,
    // Thickness, Finish.
    m["root"]["parameters"].insert(m["root"]["parameters"].begin() + 3, kFinish);
    std::swap(m["root"]["parameters"][0], m["root"]["parameters"][1]);
  };
  const qor::MergeOutcome outcome = MergeEdits(ours, theirs);
  EXPECT_TRUE(outcome.Clean()) << qor::ConflictsText(outcome.conflicts);
  // Their reordering is the order; our Color follows what it followed, Length.
  const std::vector<std::string> expected{"Width", "Length", "Color", "Thickness", "Finish"};
  const std::vector<std::string>& order = outcome.merged.Root()->order;
  // Only the first five places are compared here; the full comparison below covers the rest.
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 5), expected);
  // Starting from their model, Color goes in at place 2, directly after Length.
  EXPECT_EQ(DifferenceFrom(Edited([&](Json& m) {
                             theirs(m);
                             m["root"]["parameters"].insert(m["root"]["parameters"].begin() + 2, kColor);
                           }),
                           outcome),
            "");
}

TEST(MergeTest, ANodeAddedOnBothSidesMergesItsFields) {
  const Edit ours = [](Json& m) { m["root"]["parameters"].push_back(kColor); };
  Json blue = kColor;
  blue["value"] = "Blue";
  blue["title"] = "Colour";
  // The lambda holds `blue` by reference, so it sees the value and title set above.
  const Edit theirs = [&](Json& m) { m["root"]["parameters"].push_back(blue); };
  // The same node added with the same fields on both sides is one change, not a clash.
  EXPECT_TRUE(MergeEdits(ours, ours).Clean());
  const qor::MergeOutcome outcome = MergeEdits(ours, theirs);
  ASSERT_EQ(outcome.conflicts.size(), 1u) << qor::ConflictsText(outcome.conflicts);
  // The ancestor has no such node, so its value reads "none". The id and type agree and are not
  // listed; only the value differs.
  EXPECT_EQ(qor::ConflictsText(outcome.conflicts),
            "Bracket/Color: value\n  ancestor: none\n  ours:     \"Red\"\n  theirs:   \"Blue\"\n");
  // The title only one of them wrote is taken.
  Json expected = kColor;
  expected["title"] = "Colour";
  // The conflict is still open, so the merged value remains ours, "Red", beside their title.
  EXPECT_EQ(DifferenceFrom(Edited([&](Json& m) { m["root"]["parameters"].push_back(expected); }), outcome), "");
}

const Edit kNone = [](Json&) {};
// Place 11 is Painted only in the untouched sample, so this must run before any edit that moves
// the root's parameters.
const Edit kRemovePainted = [](Json& m) { m["root"]["parameters"].erase(11); };

// A node the other side left as it was in the ancestor goes without a question, whether it stands
// at the root or inside another object.
TEST(MergeTest, ANodeRemovedOnOneSideAndLeftOnTheOtherIsRemoved) {
  const Edit ours = [](Json& m) {
    kRemovePainted(m);
    EntryAt(m, "Bracket/HolePattern")["parameters"].erase(0);
  };
  // This change lies in a node that ours keeps, so it has no bearing on the removals.
  const Edit theirs = [](Json& m) { EntryAt(m, "Bracket/Length")["value"] = 0.15; };
  const qor::MergeOutcome outcome = MergeEdits(ours, theirs);
  EXPECT_TRUE(outcome.Clean()) << qor::ConflictsText(outcome.conflicts);
  EXPECT_EQ(DifferenceFrom(Edited([&](Json& m) { ours(m), theirs(m); }), outcome), "");
}

// A removal cannot be merged with a change field by field, so the conflict has no field: its
// heading is the path alone, and the lines say what each side did instead of showing values.
TEST(MergeTest, ANodeRemovedOnOneSideAndChangedOnTheOtherIsAConflictOfTheWholeNode) {
  const Edit theirs = [](Json& m) { EntryAt(m, "Bracket/Painted")["title"] = "Powder coated"; };
  const qor::MergeOutcome outcome = MergeEdits(kRemovePainted, theirs);
  ASSERT_EQ(outcome.conflicts.size(), 1u);
  EXPECT_EQ(qor::ConflictsText(outcome.conflicts),
            "Bracket/Painted\n  ancestor: parameter\n  ours:     removed\n  theirs:   changed\n");
  // Theirs brings the node back with its new title, and ours leaves it out.
  EXPECT_EQ(DifferenceFrom(Edited(theirs), MergeEdits(kRemovePainted, theirs, {kTheirs})), "");
  EXPECT_EQ(DifferenceFrom(Edited(kRemovePainted), MergeEdits(kRemovePainted, theirs, {kOurs})), "");
}

TEST(MergeTest, AnObjectRemovedIsAConflictWithAChangeOfWhatItHolds) {
  const Edit ours = [](Json& m) { EntryAt(m, "Bracket/Arm.1/Width")["value"] = 0.03; };
  // Emptying the root's children removes Bracket/Arm.1 with everything in it, including the width
  // that ours changed.
  const Edit theirs = [](Json& m) { m["root"]["children"] = Json::array(); };
  const qor::MergeOutcome outcome = MergeEdits(ours, theirs);
  // One conflict, at the object: what it holds goes or stays with it.
  ASSERT_EQ(outcome.conflicts.size(), 1u) << qor::ConflictsText(outcome.conflicts);
  // "changed under it" tells this apart from a change of the object's own fields.
  EXPECT_EQ(qor::ConflictsText(outcome.conflicts),
            "Bracket/Arm.1\n  ancestor: object\n  ours:     changed under it\n  theirs:   removed\n");
  EXPECT_EQ(DifferenceFrom(Edited(theirs), MergeEdits(ours, theirs, {kTheirs})), "");
  // The resolution names the object, not the width, because the conflict is listed at the object.
  // Taking ours keeps the object with its changed width.
  EXPECT_EQ(DifferenceFrom(Edited(ours), MergeEdits(ours, theirs, {Take(qor::MergeSide::Ours, "Bracket/Arm.1")})), "");
}

TEST(MergeTest, APublicationOfWhatTheOtherSideRemovedMustBeChosenAway) {
  const Edit ours = [](Json& m) {
    m["root"]["publications"].push_back({{"name", "Painted"}, {"target", "Bracket/Painted"}});
  };
  // Ours did not edit Painted itself, but it published it. That use is enough to make their
  // removal a conflict at the node.
  const qor::MergeOutcome open = MergeEdits(ours, kRemovePainted);
  ASSERT_EQ(open.conflicts.size(), 1u) << qor::ConflictsText(open.conflicts);
  EXPECT_EQ(open.conflicts[0].path, "Bracket/Painted");
  // Taking ours keeps the node, so the publication still has its target.
  EXPECT_EQ(DifferenceFrom(Edited(ours), MergeEdits(ours, kRemovePainted, {kOurs})), "");

  // Removing it leaves our publication pointing at nothing: no state to stand on.
  const qor::MergeOutcome dangling =
      MergeEdits(ours, kRemovePainted, {Take(qor::MergeSide::Theirs, "Bracket/Painted")});
  // Settling the node does not end the matter: the conflict moves to the publications, with a
  // reason that names the missing target.
  ASSERT_EQ(dangling.conflicts.size(), 1u) << qor::ConflictsText(dangling.conflicts);
  EXPECT_EQ(dangling.conflicts[0].field, "publications");
  EXPECT_EQ(dangling.conflicts[0].reason, "publishes Bracket/Painted, which the merge removes");
  const qor::MergeOutcome mended = MergeEdits(
      ours, kRemovePainted,
      {Take(qor::MergeSide::Theirs, "Bracket/Painted"), Take(qor::MergeSide::Theirs, "Bracket", "publications")});
  EXPECT_TRUE(mended.Clean()) << qor::ConflictsText(mended.conflicts);
  // Their publications are the ancestor's, so with both choices made nothing of ours is left and
  // the result is the plain removal.
  EXPECT_EQ(DifferenceFrom(Edited(kRemovePainted), mended), "");
}

TEST(MergeTest, ANavigationToWhatTheOtherSideRemovedIsAConflict) {
  // The sample's navigation leads to Bracket/Thickness; ours points it at the node that theirs
  // removes.
  const Edit ours = [](Json& m) { EntryAt(m, "Bracket/Arm.1/Thickness")["navigationOf"] = "Bracket/Painted"; };
  // The removal is already chosen in this merge, so the one conflict left is the reference that it
  // breaks.
  const qor::MergeOutcome outcome = MergeEdits(ours, kRemovePainted, {Take(qor::MergeSide::Theirs, "Bracket/Painted")});
  ASSERT_EQ(outcome.conflicts.size(), 1u) << qor::ConflictsText(outcome.conflicts);
  EXPECT_EQ(outcome.conflicts[0].path, "Bracket/Arm.1/Thickness");
  EXPECT_EQ(outcome.conflicts[0].field, "navigationOf");
  EXPECT_EQ(outcome.conflicts[0].reason, "refers to Bracket/Painted, which the merge removes");
  const qor::MergeOutcome mended =
      MergeEdits(ours, kRemovePainted,
                 {Take(qor::MergeSide::Theirs, "Bracket/Painted"),
                  Take(qor::MergeSide::Theirs, "Bracket/Arm.1/Thickness", "navigationOf")});
  EXPECT_TRUE(mended.Clean()) << qor::ConflictsText(mended.conflicts);
  // Taking their navigationOf restores the ancestor's target, which still exists.
  EXPECT_EQ(DifferenceFrom(Edited(kRemovePainted), mended), "");
}

TEST(MergeTest, StatesOfDifferentProductsAreNotMerged) {
  Json other = BracketModel();
  // Paths begin with the root's id, so renaming it changes the path of each node. The publication
  // targets and the navigation below have to follow, or they would point at nothing.
  other["root"]["id"] = "Plate";
  for (Json& publication : other["root"]["publications"])
    publication["target"] = "Plate/Length";
  // The entry is looked up under the new root name, so this must come after the renaming.
  EntryAt(other, "Plate/Arm.1/Thickness")["navigationOf"] = "Plate/Thickness";
  const qor::MergeOutcome outcome =
      qor::MergeStates(StateOfModel(BracketModel()), StateOfModel(BracketModel()), StateOfModel(other));
  EXPECT_EQ(outcome.error, "the three states are not of one product: their roots differ");
  // A merge that was refused must not pass for one without conflicts.
  EXPECT_FALSE(outcome.Clean());
}

TEST(MergeTest, JsonListsConflictsWithValuesAndSides) {
  const Edit ours = [](Json& m) { EntryAt(m, "Bracket/Length")["value"] = 0.15; };
  const Edit theirs = [](Json& m) {
    EntryAt(m, "Bracket/Length")["value"] = 0.2;
    // Changed by theirs alone, so it must not appear among the conflicts.
    EntryAt(m, "Bracket/Width")["value"] = 0.06;
  };
  const Json document = Json::parse(qor::MergeJson(MergeEdits(ours, theirs)));
  EXPECT_EQ(document["clean"], false);
  ASSERT_EQ(document["conflicts"].size(), 1u);
  // The three values are the stored numbers, in metres, with the shown texts beside them. "taken"
  // is null while the conflict is open, and the two "By" fields are null because this merge is
  // given states only, with no word of who made the changes.
  EXPECT_EQ(document["conflicts"][0],
            Json::parse(R"({"path":"Bracket/Length","field":"value","ancestor":0.12,"ours":0.15,"theirs":0.2,)"
                        R"("ancestorShown":"120 mm","oursShown":"150 mm","theirsShown":"200 mm","reason":"",)"
                        R"("taken":null,"oursBy":null,"theirsBy":null})"));
  const Json resolved = Json::parse(qor::MergeJson(MergeEdits(ours, theirs, {kTheirs})));
  EXPECT_EQ(resolved["clean"], true);
  // Once resolved, the entry stands under "resolved" and "taken" holds the side's name.
  EXPECT_EQ(resolved["resolved"][0]["taken"], "theirs");
}

} // namespace
