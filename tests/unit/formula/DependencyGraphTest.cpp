// The dependency graph of formulas: built in any order, cycles refused when set and found exactly
// when loaded, mended as formulas change, and the order of recomputes.
#include "Formula/DependencyGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

using qor::formula::DependencyGraph;
using qor::formula::ParameterKey;
using Keys = std::vector<ParameterKey>;

Keys Sorted(Keys keys) {
  std::sort(keys.begin(), keys.end());
  return keys;
}

/// Every formula of `order` comes after the formulas it reads that are in `order` too.
bool InDependencyOrder(const DependencyGraph& graph, const Keys& order) {
  std::map<ParameterKey, std::size_t> position;
  for (std::size_t i = 0; i < order.size(); ++i)
    position[order[i]] = i;
  for (ParameterKey key : order) {
    for (ParameterKey input : graph.Inputs(key)) {
      auto found = position.find(input);
      if (found != position.end() && found->second >= position[key]) return false;
    }
  }
  return true;
}

TEST(DependencyGraph, LoadOrderDoesNotMatter) {
  DependencyGraph graph;
  graph.LoadFormula(3, Keys{2});
  graph.LoadFormula(4, Keys{3, 1});
  graph.LoadFormula(2, Keys{1});
  EXPECT_TRUE(graph.FindCycles().empty());
  EXPECT_EQ(graph.RecomputeOrder(Keys{1}), (Keys{2, 3, 4}));
  EXPECT_EQ(graph.RecomputeOrder(Keys{3}), (Keys{3, 4})) << "a changed formula is recomputed itself";
  const Keys whole = graph.WholeOrder();
  EXPECT_EQ(Sorted(whole), (Keys{2, 3, 4}));
  EXPECT_TRUE(InDependencyOrder(graph, whole));
  EXPECT_EQ(graph.Inputs(4), (Keys{3, 1}));
  EXPECT_EQ(Sorted(graph.Readers(1)), (Keys{2, 4}));
  EXPECT_EQ(graph.FormulaCount(), 3u);
}

TEST(DependencyGraph, GivesEachDependentOnceAfterAllItReads) {
  DependencyGraph graph;
  // A diamond under 1, and 6 reading both ends.
  EXPECT_TRUE(graph.SetFormula(2, Keys{1}).empty());
  EXPECT_TRUE(graph.SetFormula(3, Keys{1}).empty());
  EXPECT_TRUE(graph.SetFormula(4, Keys{2, 3, 2}).empty());
  EXPECT_TRUE(graph.SetFormula(6, Keys{4, 1}).empty());
  const Keys order = graph.RecomputeOrder(Keys{1, 3});
  EXPECT_EQ(Sorted(order), (Keys{2, 3, 4, 6}));
  EXPECT_TRUE(InDependencyOrder(graph, order));
  EXPECT_EQ(graph.Inputs(4), (Keys{2, 3})) << "an input read twice is read once";
  EXPECT_TRUE(graph.RecomputeOrder(Keys{7}).empty()) << "an unknown parameter changes nothing";
}

TEST(DependencyGraph, RefusesAFormulaThatClosesACycleAndNamesItInOrder) {
  DependencyGraph graph;
  ASSERT_TRUE(graph.SetFormula(1, Keys{2}).empty());
  ASSERT_TRUE(graph.SetFormula(2, Keys{3, 9}).empty());
  // 3 reading 1 would close 3 -> 1 -> 2 -> 3: each reads the next.
  EXPECT_EQ(graph.SetFormula(3, Keys{8, 1}), (Keys{3, 1, 2}));
  EXPECT_FALSE(graph.HasFormula(3)) << "nothing of a refused formula stays";
  EXPECT_TRUE(graph.Inputs(3).empty());
  EXPECT_EQ(graph.RecomputeOrder(Keys{3}), (Keys{2, 1}));
  // A formula reading itself.
  EXPECT_EQ(graph.SetFormula(5, Keys{4, 5}), (Keys{5}));
  EXPECT_FALSE(graph.HasFormula(5));
  // Replacing a formula keeps the old one when the new one is refused.
  EXPECT_EQ(graph.SetFormula(2, Keys{1}), (Keys{2, 1}));
  EXPECT_EQ(graph.Inputs(2), (Keys{3, 9}));
}

TEST(DependencyGraph, NamesTheShortestCycle) {
  DependencyGraph graph;
  // 24 reads 20 through 22, and the longer way through 21 and 23.
  ASSERT_TRUE(graph.SetFormula(21, Keys{20}).empty());
  ASSERT_TRUE(graph.SetFormula(22, Keys{20}).empty());
  ASSERT_TRUE(graph.SetFormula(23, Keys{21}).empty());
  ASSERT_TRUE(graph.SetFormula(24, Keys{23, 22}).empty());
  EXPECT_EQ(graph.SetFormula(20, Keys{24}), (Keys{20, 24, 22}));
}

TEST(DependencyGraph, ReplacingAFormulaDropsItsOldReadings) {
  DependencyGraph graph;
  ASSERT_TRUE(graph.SetFormula(1, Keys{2}).empty());
  EXPECT_FALSE(graph.SetFormula(2, Keys{1}).empty());
  ASSERT_TRUE(graph.SetFormula(1, Keys{3}).empty());
  EXPECT_TRUE(graph.SetFormula(2, Keys{1}).empty()) << "1 no longer reads 2";
  graph.RemoveFormula(1);
  EXPECT_FALSE(graph.HasFormula(1));
  EXPECT_TRUE(graph.SetFormula(3, Keys{2}).empty());
  EXPECT_EQ(graph.RecomputeOrder(Keys{1}), (Keys{2, 3}));
}

TEST(DependencyGraph, MarksExactlyTheParametersOnLoadedCyclesUntilTheyAreMended) {
  DependencyGraph graph;
  graph.LoadFormula(1, Keys{2});
  graph.LoadFormula(2, Keys{1});
  graph.LoadFormula(3, Keys{1});    // reads a cycle, is on none
  graph.LoadFormula(4, Keys{4});    // reads itself
  graph.LoadFormula(5, Keys{3});
  graph.LoadFormula(6, Keys{7, 8}); // two cycles through 7: 6-7-6 and 7-8-7
  graph.LoadFormula(7, Keys{6, 8});
  graph.LoadFormula(8, Keys{7});
  EXPECT_EQ(Sorted(graph.FindCycles()), (Keys{1, 2, 4, 6, 7, 8}));
  EXPECT_FALSE(graph.IsOnCycle(3));
  EXPECT_EQ(graph.CycleThrough(1), (Keys{1, 2}));
  EXPECT_EQ(graph.CycleThrough(4), (Keys{4}));
  EXPECT_TRUE(graph.CycleThrough(3).empty());
  // What reads a cycle is recomputed; the cycle's own formulas cannot be.
  EXPECT_EQ(graph.RecomputeOrder(Keys{1}), (Keys{3, 5}));
  EXPECT_EQ(Sorted(graph.WholeOrder()), (Keys{3, 5}));

  // Mending: a formula of the cycle that reads something else breaks it.
  ASSERT_TRUE(graph.SetFormula(1, Keys{9}).empty());
  EXPECT_FALSE(graph.IsOnCycle(1));
  EXPECT_FALSE(graph.IsOnCycle(2));
  const Keys order = graph.RecomputeOrder(Keys{9});
  EXPECT_EQ(Sorted(order), (Keys{1, 2, 3, 5}));
  EXPECT_TRUE(InDependencyOrder(graph, order));
  // A change that keeps a cycle is refused, naming it.
  EXPECT_EQ(graph.SetFormula(4, Keys{4, 1}), (Keys{4}));
  graph.RemoveFormula(4);
  EXPECT_FALSE(graph.IsOnCycle(4));
  // Breaking one of two cycles leaves the other marked.
  ASSERT_TRUE(graph.SetFormula(6, Keys{9}).empty());
  EXPECT_FALSE(graph.IsOnCycle(6));
  EXPECT_TRUE(graph.IsOnCycle(7));
  EXPECT_TRUE(graph.IsOnCycle(8));
  EXPECT_EQ(graph.CycleThrough(8), (Keys{8, 7}));
  EXPECT_EQ(graph.SetFormula(6, Keys{8}), (Keys{6, 8, 7})) << "7 still reads 6";
}

/// The graph as plain sets, to judge the one under test: which formula reads which parameter.
class PlainGraph {
public:
  void Set(ParameterKey key, const Keys& inputs) { _reads[key] = std::set<ParameterKey>(inputs.begin(), inputs.end()); }
  void Remove(ParameterKey key) { _reads.erase(key); }
  /// Whether `to` is reached from `from` by following what formulas read, in one step or more.
  bool Reads(ParameterKey from, ParameterKey to) const {
    std::set<ParameterKey> seen;
    std::vector<ParameterKey> work{from};
    while (!work.empty()) {
      const ParameterKey at = work.back();
      work.pop_back();
      auto found = _reads.find(at);
      if (found == _reads.end()) continue;
      for (ParameterKey input : found->second) {
        if (input == to) return true;
        if (seen.insert(input).second) work.push_back(input);
      }
    }
    return false;
  }
  bool OnCycle(ParameterKey key) const { return Reads(key, key); }
  bool Has(ParameterKey key) const { return _reads.count(key) > 0; }
  bool ReadsDirectly(ParameterKey from, ParameterKey to) const {
    auto found = _reads.find(from);
    return found != _reads.end() && found->second.count(to) > 0;
  }

private:
  std::map<ParameterKey, std::set<ParameterKey>> _reads;
};

Keys RandomInputs(std::mt19937& random, ParameterKey count) {
  std::uniform_int_distribution<int> howMany(0, 3);
  std::uniform_int_distribution<ParameterKey> any(1, count);
  Keys inputs(static_cast<std::size_t>(howMany(random)));
  for (ParameterKey& input : inputs)
    input = any(random);
  return inputs;
}

// Formulas set and removed at random: each refusal is exactly a cycle the change would close, and
// what it names is one; each recompute order holds exactly what depends on the change.
TEST(DependencyGraph, RefusesExactlyTheFormulasThatCloseCycles) {
  std::mt19937 random(20240601);
  constexpr ParameterKey kCount = 60;
  std::uniform_int_distribution<ParameterKey> any(1, kCount);
  DependencyGraph graph;
  PlainGraph plain;
  int refused = 0;
  for (int step = 0; step < 3000; ++step) {
    const ParameterKey key = any(random);
    if (step % 7 == 0) {
      graph.RemoveFormula(key);
      plain.Remove(key);
      continue;
    }
    const Keys inputs = RandomInputs(random, kCount);
    bool closes = false;
    for (ParameterKey input : inputs)
      closes = closes || input == key || plain.Reads(input, key);
    const Keys cycle = graph.SetFormula(key, inputs);
    ASSERT_EQ(!cycle.empty(), closes) << "step " << step;
    if (cycle.empty()) {
      plain.Set(key, inputs);
      continue;
    }
    ++refused;
    ASSERT_EQ(cycle.front(), key);
    // Each reads the next, the first reading the second through the refused formula.
    ASSERT_NE(std::find(inputs.begin(), inputs.end(), cycle.size() > 1 ? cycle[1] : key), inputs.end());
    for (std::size_t i = 1; i < cycle.size(); ++i)
      ASSERT_TRUE(plain.ReadsDirectly(cycle[i], cycle[(i + 1) % cycle.size()])) << "step " << step;
  }
  EXPECT_GT(refused, 100) << "the test closes cycles often enough to judge";
  for (ParameterKey changed = 1; changed <= kCount; ++changed) {
    const Keys order = graph.RecomputeOrder(Keys{changed});
    Keys expected;
    for (ParameterKey key = 1; key <= kCount; ++key) {
      if (plain.Has(key) && (key == changed || plain.Reads(key, changed))) expected.push_back(key);
    }
    ASSERT_EQ(Sorted(order), expected) << "changed " << changed;
    ASSERT_TRUE(InDependencyOrder(graph, order));
  }
}

// Products loaded with random formulas, cycles among them: the marks are exactly the parameters
// that read themselves through others, before and after random mends.
TEST(DependencyGraph, MarksExactlyTheCyclesOfRandomProducts) {
  std::mt19937 random(77);
  for (int product = 0; product < 40; ++product) {
    constexpr ParameterKey kCount = 40;
    std::uniform_int_distribution<ParameterKey> any(1, kCount);
    DependencyGraph graph;
    PlainGraph plain;
    for (ParameterKey key = 1; key <= kCount; ++key) {
      if (random() % 3 == 0) continue;
      const Keys inputs = RandomInputs(random, kCount);
      graph.LoadFormula(key, inputs);
      plain.Set(key, inputs);
    }
    auto check = [&](const char* when) {
      for (ParameterKey key = 1; key <= kCount; ++key)
        ASSERT_EQ(graph.IsOnCycle(key), plain.OnCycle(key)) << when << ", product " << product << ", key " << key;
    };
    Keys marked = graph.FindCycles();
    Keys expected;
    for (ParameterKey key = 1; key <= kCount; ++key) {
      if (plain.OnCycle(key)) expected.push_back(key);
    }
    ASSERT_EQ(Sorted(marked), expected);
    for (ParameterKey key : marked) {
      const Keys cycle = graph.CycleThrough(key);
      ASSERT_FALSE(cycle.empty());
      for (std::size_t i = 0; i < cycle.size(); ++i)
        ASSERT_TRUE(plain.ReadsDirectly(cycle[i], cycle[(i + 1) % cycle.size()]));
    }
    check("loaded");
    for (int mend = 0; mend < 30; ++mend) {
      const ParameterKey key = any(random);
      if (mend % 3 == 0) {
        graph.RemoveFormula(key);
        plain.Remove(key);
      } else {
        const Keys inputs = RandomInputs(random, kCount);
        if (graph.SetFormula(key, inputs).empty()) plain.Set(key, inputs);
      }
      check("mended");
    }
    const Keys whole = graph.WholeOrder();
    ASSERT_TRUE(InDependencyOrder(graph, whole));
    for (ParameterKey key : whole)
      ASSERT_FALSE(plain.OnCycle(key));
  }
}

// A chain as long as a large product's: nothing in the graph recurses, so nothing overflows the
// stack, whether the chain is open or closed into one cycle.
TEST(DependencyGraph, HandlesChainsOfHundredsOfThousandsOfFormulas) {
  constexpr ParameterKey kLength = 200'000;
  DependencyGraph graph;
  for (ParameterKey key = kLength; key >= 2; --key)
    graph.LoadFormula(key, Keys{key - 1});
  EXPECT_TRUE(graph.FindCycles().empty());
  const Keys order = graph.RecomputeOrder(Keys{1});
  ASSERT_EQ(order.size(), kLength - 1);
  EXPECT_EQ(order.front(), 2u);
  EXPECT_EQ(order.back(), kLength);
  EXPECT_EQ(graph.SetFormula(1, Keys{kLength}).size(), kLength);
  graph.LoadFormula(1, Keys{kLength});
  EXPECT_EQ(graph.FindCycles().size(), kLength);
  ASSERT_TRUE(graph.SetFormula(kLength / 2, Keys{}).empty());
  EXPECT_FALSE(graph.IsOnCycle(1));
  EXPECT_EQ(graph.WholeOrder().size(), kLength);
}

} // namespace
