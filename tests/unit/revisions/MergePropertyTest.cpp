// The merge's property: random edits on two sides of one ancestor, merged, give the ancestor with
// both sets of edits wherever they touch different fields, and list exactly the fields both changed
// to different values; taking ours or theirs for all gives that side's value there.
#include "RevisionsTestSupport.h"

#include "Platform/ProductCompare.h"
#include "Platform/ProductMerge.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace {

using namespace zundrel::testing;

/// A field the edits write: of an entry, an owner's order, or the publications.
struct Spot {
  // For an order this is the owner's path, and for the publications the root's.
  std::string path;
  std::string field;
  // The choices may include the sample's own value, as 0.12 for the value of Bracket/Length, so a
  // drawn edit can turn out to change nothing.
  std::vector<Json> values; // null: the field absent
};

/// The ids of an owner's parameters, as the order field holds them.
Json OrderOf(Json& model, const std::string& path) {
  Json ids = Json::array();
  for (const Json& child : EntryAt(model, path)["parameters"])
    ids.push_back(child["id"]);
  return ids;
}

// next_permutation steps to the next order in sorting sequence and returns false after the last
// one, so it reaches each order only when it starts from the sorted list. Three ids give six
// orders.
Json Permutations(std::vector<std::string> ids) {
  Json all = Json::array();
  std::sort(ids.begin(), ids.end());
  do {
    all.push_back(ids);
  } while (std::next_permutation(ids.begin(), ids.end()));
  return all;
}

// The spots must not depend on each other: none adds or removes a node, so an order written at one
// spot stays valid whatever the others do, and no publication loses its target.
std::vector<Spot> Spots() {
  const Json limit = [] {
    Json values = Json::array();
    for (double value : {0.25, 0.3})
      for (int mode : {1, 2})
        values.push_back({{"value", value}, {"mode", mode}});
    return values;
  }();
  std::vector<Spot> spots{
      {"Bracket/Length", "value", {0.1, 0.12, 0.15, 0.2}},
      {"Bracket/Length", "title", {"Length", "L", "Overall length"}},
      {"Bracket/Length", "max", {limit.begin(), limit.end()}},
      {"Bracket/Width", "value", {0.03, 0.0508, 0.07}},
      {"Bracket/Width", "role", {nullptr, "OverallWidth", "Width"}},
      {"Bracket/Width",
       "tolerances",
       {nullptr, Json{{"min", 0.01}, {"max", 0.02}, {"percent", false}},
        Json{{"min", 1}, {"max", 2}, {"percent", true}}}},
      {"Bracket/Material", "value", {"Aluminium 5754", "Steel S235", "Stainless 304"}},
      {"Bracket/HoleCount", "value", {4, 6, 8}},
      {"Bracket/Deburred", "value", {true, false}},
      {"Bracket/Arm.1", "title", {"Arm", "Left", "Right"}},
      {"Bracket/Arm.1/Width", "description", {nullptr, "narrow", "wide"}},
      {"Bracket/HolePattern/PitchX", "value", {0.02, 0.03}},
  };
  // The orders are made from the ids the sample holds, not written out by hand, so they follow the
  // sample when it changes.
  for (const char* owner : {"Bracket/HolePattern", "Bracket/Arm.1"}) {
    Json model = BracketModel();
    const Json all = Permutations(OrderOf(model, owner).get<std::vector<std::string>>());
    spots.push_back({owner, "order", {all.begin(), all.end()}});
  }
  const Json length{{"name", "BracketLength"}, {"target", "Bracket/Length"}};
  const Json width{{"name", "PlateWidth"}, {"target", "Bracket/Width"}};
  // The last two lists hold the same publications in different order, which counts as a different
  // value.
  spots.push_back({"Bracket",
                   "publications",
                   {Json::array(), Json::array({length}), Json::array({length, width}), Json::array({width, length})}});
  return spots;
}

// The test for the key comes first because operator[] on a changeable JSON object would insert a
// null under a missing key. Null is the mark for an absent field, as in Spot's values.
Json ValueAt(Json& model, const Spot& spot) {
  if (spot.field == "publications") return model["root"]["publications"];
  if (spot.field == "order") return OrderOf(model, spot.path);
  Json& entry = EntryAt(model, spot.path);
  return entry.contains(spot.field) ? entry[spot.field] : Json(nullptr);
}

// The counterpart of ValueAt: writing what ValueAt returned leaves the model as it was.
void Write(Json& model, const Spot& spot, const Json& value) {
  if (spot.field == "publications") {
    model["root"]["publications"] = value;
    return;
  }
  Json& entry = EntryAt(model, spot.path);
  if (spot.field == "order") {
    // The children are copied from the model as it stands, so edits already made to them survive
    // the reordering. An id missing from `value` would lose its node, which the full permutations
    // rule out.
    Json reordered = Json::array();
    for (const Json& id : value)
      for (const Json& child : entry["parameters"])
        if (child["id"] == id) reordered.push_back(child);
    entry["parameters"] = reordered;
  } else if (value.is_null()) {
    entry.erase(spot.field);
  } else {
    entry[spot.field] = value;
  }
}

using Edits = std::map<std::size_t, Json>; // by spot, the value it was last given

// Draws up to six edits. A spot drawn twice keeps the later value, so the map may hold fewer
// entries than were drawn, and an empty one leaves that side equal to the ancestor.
Edits RandomEdits(std::mt19937& random, const std::vector<Spot>& spots) {
  Edits edits;
  const int count = std::uniform_int_distribution<int>(0, 6)(random);
  for (int i = 0; i < count; ++i) {
    const std::size_t spot = std::uniform_int_distribution<std::size_t>(0, spots.size() - 1)(random);
    const auto& values = spots[spot].values;
    edits[spot] = values[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(random)];
  }
  return edits;
}

Json Applied(const std::vector<Spot>& spots, const Edits& edits) {
  Json model = BracketModel();
  for (const auto& [spot, value] : edits)
    Write(model, spots[spot], value);
  return model;
}

std::string Described(const std::vector<Spot>& spots, const Edits& edits) {
  std::string text;
  for (const auto& [spot, value] : edits)
    text += " " + spots[spot].path + ":" + spots[spot].field + "=" + value.dump();
  return text.empty() ? " nothing" : text;
}

// The merged state goes through its model text and a real load, so a merge that gives an
// unloadable product fails as well. An empty text means no difference.
std::string DifferenceFrom(const Json& expected, const qor::MergeOutcome& outcome) {
  std::string error;
  std::unique_ptr<qor::Product> merged = qor::Product::LoadFromText(qor::ModelTextOf(outcome.merged), "merged", error);
  if (!merged) return "the merged state does not load: " + error;
  return qor::DifferenceText(qor::CompareStates(StateOfModel(expected), qor::StateOf(*merged)));
}

TEST(MergePropertyTest, BothSidesEditsAreTakenAndOnlyDifferentChangesOfOneFieldConflict) {
  const std::vector<Spot> spots = Spots();
  const qor::ProductState ancestor = StateOfModel(BracketModel());
  Json ancestorModel = BracketModel();
  for (unsigned seed = 1; seed <= 300; ++seed) {
    // One generator serves both sides, theirs going on where ours stopped. The seed in the trace
    // repeats a failure with the same standard library; the distributions may draw differently in
    // another.
    std::mt19937 random(seed);
    const Edits ours = RandomEdits(random, spots);
    const Edits theirs = RandomEdits(random, spots);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", ours:" + Described(spots, ours) +
                 "; theirs:" + Described(spots, theirs));

    // What the merge must give: each side's change where only it changed a field, the same value
    // where both changed it alike, and a conflict where they changed it differently.
    Json expectedOurs = BracketModel();
    Json expectedTheirs = BracketModel();
    std::set<std::pair<std::string, std::string>> conflicts;
    for (std::size_t spot = 0; spot < spots.size(); ++spot) {
      const Json old = ValueAt(ancestorModel, spots[spot]);
      // A side without an edit counts as holding the ancestor's value, the same as a side whose
      // drawn value equals it.
      const Json mine = ours.count(spot) ? ours.at(spot) : old;
      const Json other = theirs.count(spot) ? theirs.at(spot) : old;
      // For the value of Bracket/Length, 0.12 in the ancestor: ours 0.15 and theirs 0.2 conflict;
      // 0.15 on both sides does not; ours 0.12 and theirs 0.2 is a change by theirs alone.
      const bool both = mine != old && other != old && mine != other;
      if (both) conflicts.emplace(spots[spot].path, spots[spot].field);
      // The two expected models differ only at conflicts. Elsewhere both take the side that
      // changed the field, or the old value when neither did.
      Write(expectedOurs, spots[spot], mine != old ? mine : other);
      Write(expectedTheirs, spots[spot], both || other != old ? other : mine);
    }

    const qor::ProductState oursState = StateOfModel(Applied(spots, ours));
    const qor::ProductState theirsState = StateOfModel(Applied(spots, theirs));
    const qor::MergeOutcome open = qor::MergeStates(ancestor, oursState, theirsState);
    ASSERT_TRUE(open.error.empty()) << open.error;
    std::set<std::pair<std::string, std::string>> listed;
    for (const qor::MergeConflict& conflict : open.conflicts)
      listed.emplace(conflict.path, conflict.field);
    EXPECT_EQ(listed, conflicts) << qor::ConflictsText(open.conflicts);
    // The set has swallowed duplicates, so equal sizes show that no conflict was listed twice.
    EXPECT_EQ(open.conflicts.size(), listed.size());
    // Until resolved, a conflict keeps our value.
    EXPECT_EQ(DifferenceFrom(expectedOurs, open), "");

    for (const auto& [side, expected] :
         {std::pair{qor::MergeSide::Ours, &expectedOurs}, std::pair{qor::MergeSide::Theirs, &expectedTheirs}}) {
      // A resolution with no path applies to the whole merge.
      const qor::MergeOutcome resolved = qor::MergeStates(ancestor, oursState, theirsState, {{side, std::nullopt, ""}});
      EXPECT_TRUE(resolved.Clean()) << qor::ConflictsText(resolved.conflicts);
      // Only true conflicts are counted as resolved; fields that one side alone changed must not
      // appear there.
      EXPECT_EQ(resolved.resolved.size(), conflicts.size());
      EXPECT_EQ(DifferenceFrom(*expected, resolved), "") << qor::MergeSideName(side);
    }
  }
}

} // namespace
