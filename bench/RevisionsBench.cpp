// Comparing and merging products: the diff of two states of a product of 10^6 parameters against
// opening both, and the merge of two sides of a product of 10^5 parameters, 1,000 fields changed on
// each, against the diff of the two sides. States are made once; what is timed is the engine alone,
// with the states a loaded product gives beside it.
#include "ModelTexts.h"

#include "Platform/ProductCompare.h"
#include "Platform/ProductMerge.h"
#include "Platform/ProductModel.h"
#include "Platform/ProductState.h"
#include "Platform/Settings.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

/// Fields changed on each side.
constexpr int kChangedFields = 1'000;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

/// The value of an entry changed as an edit would change it, whatever its type.
std::string WithValueChanged(const std::string& text) {
  Json entry = Json::parse(text);
  Json& value = entry["value"];
  if (value.is_boolean()) {
    value = !value.get<bool>();
  } else if (value.is_string()) {
    value = value.get<std::string>() + " changed";
  } else if (value.is_number_integer()) {
    value = value.get<std::int64_t>() + 1;
  } else {
    value = value.get<double>() * 1.5;
  }
  return entry.dump();
}

/// `state` with the value of `count` parameters changed, every `step` from `first`.
qor::ProductState Edited(const qor::ProductState& state, std::size_t first, std::size_t step, int count) {
  qor::ProductState edited;
  edited.settings = state.settings;
  edited.publications = state.publications;
  std::size_t next = first;
  int left = count;
  for (std::size_t i = 0; i < state.Nodes().size(); ++i) {
    qor::NodeState node = state.Nodes()[i];
    if (i == next && left > 0 && node.kind == qor::NodeKind::Parameter) {
      node.entry = WithValueChanged(node.entry);
      next += step;
      --left;
    }
    edited.Add(std::move(node));
  }
  return edited;
}

/// The platform's session settings that products are loaded with.
void UseSessionSettings() {
  static qor::SessionSettings settings;
  qor::SetCurrentSessionSettings(&settings);
}

std::unique_ptr<qor::Product> LoadProduct(const std::string& text, std::string& error) {
  return qor::Product::LoadFromText(text, "bench.zmodel.json", error);
}

/// The diff of two states of a product of N parameters that differ in 1,000 values, against
/// opening both products from their model texts; `states_ms` is making the two states of loaded
/// products, which a diff of two model files adds.
void BM_DiffAgainstOpeningBoth(benchmark::State& state) {
  UseSessionSettings();
  const int count = static_cast<int>(state.range(0));
  const std::string text = bench::FlatProduct(count).text;
  std::string error;
  std::unique_ptr<qor::Product> product = LoadProduct(text, error);
  if (!product) return state.SkipWithError(error.c_str());
  const qor::ProductState before = qor::StateOf(*product);
  product.reset();
  const std::size_t step = before.Nodes().size() / kChangedFields;
  const qor::ProductState after = Edited(before, 1, step, kChangedFields);

  std::vector<double> diffTimes;
  std::vector<double> openTimes;
  std::vector<double> stateTimes;
  std::size_t changed = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    const qor::ProductDifference difference = qor::CompareStates(before, after);
    const double diffSeconds = SecondsSince(start);
    changed = difference.changed.size();
    benchmark::DoNotOptimize(difference);

    start = Clock::now();
    std::unique_ptr<qor::Product> first = LoadProduct(text, error);
    std::unique_ptr<qor::Product> second = first ? LoadProduct(text, error) : nullptr;
    const double openSeconds = SecondsSince(start);
    if (!second) return state.SkipWithError(error.c_str());
    start = Clock::now();
    benchmark::DoNotOptimize(qor::StateOf(*first));
    benchmark::DoNotOptimize(qor::StateOf(*second));
    const double stateSeconds = SecondsSince(start);

    state.SetIterationTime(diffSeconds);
    diffTimes.push_back(diffSeconds);
    openTimes.push_back(openSeconds);
    stateTimes.push_back(stateSeconds);
  }
  if (changed != static_cast<std::size_t>(kChangedFields)) return state.SkipWithError("the diff missed changes");
  state.counters["diff_ms"] = Median(diffTimes) * 1e3;
  state.counters["open_both_ms"] = Median(openTimes) * 1e3;
  state.counters["states_ms"] = Median(stateTimes) * 1e3;
  state.counters["ratio"] = Median(diffTimes) / Median(openTimes);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DiffAgainstOpeningBoth)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(3)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// The merge of two sides of a product of N parameters, each with 1,000 values changed (none the
/// same), against the diff of the two sides.
void BM_MergeAgainstDiff(benchmark::State& state) {
  UseSessionSettings();
  const int count = static_cast<int>(state.range(0));
  std::string error;
  std::unique_ptr<qor::Product> product = LoadProduct(bench::FlatProduct(count).text, error);
  if (!product) return state.SkipWithError(error.c_str());
  const qor::ProductState ancestor = qor::StateOf(*product);
  product.reset();
  const std::size_t step = ancestor.Nodes().size() / kChangedFields;
  const qor::ProductState ours = Edited(ancestor, 1, step, kChangedFields);
  const qor::ProductState theirs = Edited(ancestor, 1 + step / 2, step, kChangedFields);

  std::vector<double> mergeTimes;
  std::vector<double> diffTimes;
  std::vector<double> ratios;
  bool clean = true;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    const qor::MergeOutcome outcome = qor::MergeStates(ancestor, ours, theirs);
    const double mergeSeconds = SecondsSince(start);
    clean = clean && outcome.Clean();
    benchmark::DoNotOptimize(outcome);
    start = Clock::now();
    benchmark::DoNotOptimize(qor::CompareStates(ours, theirs));
    const double diffSeconds = SecondsSince(start);
    state.SetIterationTime(mergeSeconds);
    mergeTimes.push_back(mergeSeconds);
    diffTimes.push_back(diffSeconds);
    ratios.push_back(mergeSeconds / diffSeconds);
  }
  if (!clean) return state.SkipWithError("the merge found conflicts");
  state.counters["merge_ms"] = Median(mergeTimes) * 1e3;
  state.counters["diff_ms"] = Median(diffTimes) * 1e3;
  state.counters["ratio"] = Median(ratios);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MergeAgainstDiff)
    ->Arg(100'000)
    ->Iterations(9)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
