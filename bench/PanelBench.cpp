// The edit panel of a length with N list entries: opening it (command, frame, panel and load),
// adding authorized values one by one as a user does, and OK with N authorized values.
#include "AllocationCounter.h"
#include "BenchSession.h"
#include "BenchSizes.h"
#include "ModelTexts.h"

#include "Platform/Facts.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

/// What the open panel of the length holds on the heap: counted on one opening outside the timed
/// runs, so that counting slows no timed run. Nothing when the panel does not open.
std::optional<double> HeldBytesOfOpenPanel(bench::BenchProduct& product) {
  bench::HeapCount count;
  if (!product.OpenPanel(bench::kLengthPath)) return std::nullopt;
  const auto held = static_cast<double>(count.HeldBytes());
  product.EndCommands();
  qor::ClearFacts();
  return held;
}

/// Opens the panel of the length of `modelText` in every iteration and times the opening alone;
/// reports what the open panel holds on the heap per list entry.
void MeasureOpening(benchmark::State& state, const std::string& modelText) {
  if (const std::string& failure = bench::PreparePlatform(); !failure.empty())
    return state.SkipWithError(failure.c_str());
  bench::BenchProduct product(modelText);
  if (!product.Ok()) return state.SkipWithError(product.Error().c_str());
  const std::optional<double> heldBytes = HeldBytesOfOpenPanel(product);
  if (!heldBytes) return state.SkipWithError("the panel did not open");
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    QORVidCtl* panel = product.OpenPanel(bench::kLengthPath);
    state.SetIterationTime(SecondsSince(start));
    if (!panel) return state.SkipWithError("the panel did not open");
    product.EndCommands();
    qor::ClearFacts();
  }
  state.counters["bytes_per_entry"] = *heldBytes / static_cast<double>(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OpenPanelAuthorizedValues(benchmark::State& state) {
  MeasureOpening(state, bench::LengthWithAuthorizedValues(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_OpenPanelAuthorizedValues)->Apply(bench::ListSizes)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenPanelMultipleValues(benchmark::State& state) {
  MeasureOpening(state, bench::LengthWithMultipleValues(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_OpenPanelMultipleValues)->Apply(bench::ListSizes)->UseManualTime()->Unit(benchmark::kMillisecond);

/// N authorized values typed and added one by one into the panel of a length that had none; the
/// time is that of the N adds, reported per add.
void BM_AddAuthorizedValues(benchmark::State& state) {
  if (const std::string& failure = bench::PreparePlatform(); !failure.empty())
    return state.SkipWithError(failure.c_str());
  bench::BenchProduct product(bench::LengthWithValue());
  if (!product.Ok()) return state.SkipWithError(product.Error().c_str());
  const int count = static_cast<int>(state.range(0));
  std::vector<QORUnicodeString> typed;
  for (const std::string& text : bench::TypedNumbers(count))
    typed.emplace_back(text);
  for (auto _ : state) {
    QORVidCtl* panel = product.OpenPanel(bench::kLengthPath);
    QORVidCtlButton* authorizedBox = panel ? bench::FindButton(*panel, "AuthValueCheckBox") : nullptr;
    QORVidCtlLineEditor* entry = panel ? bench::FindEditor(*panel, "PlmParamAuthValueEditor") : nullptr;
    QORVidCtlButton* add = panel ? bench::FindButton(*panel, "AddAuthValueBtn") : nullptr;
    QORVidCtlBaseCombo* combo = panel ? bench::FindCombo(*panel, "AuthValuesCombo") : nullptr;
    if (!authorizedBox || !entry || !add || !combo) return state.SkipWithError("the panel lacks its authorized values");
    if (!qor::UserSetCheck(*authorizedBox, true).done) return state.SkipWithError("AuthValueCheckBox cannot be ticked");

    const Clock::time_point start = Clock::now();
    for (const QORUnicodeString& text : typed) {
      qor::UserType(*entry, text);
      qor::UserClick(*add);
    }
    state.SetIterationTime(SecondsSince(start));

    if (combo->GetLineCount() != count) return state.SkipWithError("an authorized value was not added");
    product.EndCommands();
    qor::ClearFacts();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["seconds_per_add"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddAuthorizedValues)->Apply(bench::ListSizes)->UseManualTime()->Unit(benchmark::kMillisecond);

/// True when the facts since `firstFact` hold a successful write of `count` authorized values.
bool WroteAuthorizedValues(std::size_t firstFact, std::int64_t count) {
  for (const qor::Fact& fact : qor::FactsSince(firstFact)) {
    const bool listWrite = fact.kind == qor::FactKind::Write && fact.operation == "SetAuthorizedValues";
    if (listWrite && fact.result >= 0 && static_cast<std::int64_t>(fact.arguments.size()) == count) return true;
  }
  return false;
}

/// OK on the panel of the length of `modelText`: the checks, the rebuilt list, the writes, and
/// the end of the command.
void MeasureOk(benchmark::State& state, const std::string& modelText) {
  if (const std::string& failure = bench::PreparePlatform(); !failure.empty())
    return state.SkipWithError(failure.c_str());
  bench::BenchProduct product(modelText);
  if (!product.Ok()) return state.SkipWithError(product.Error().c_str());
  for (auto _ : state) {
    if (!product.OpenPanel(bench::kLengthPath)) return state.SkipWithError("the panel did not open");
    QORVidFraDialog* frame = qor::FrontDialog();
    const std::size_t firstFact = qor::FactCount();
    const Clock::time_point start = Clock::now();
    const qor::UserEventResult accepted = qor::UserAccept(*frame);
    state.SetIterationTime(SecondsSince(start));
    if (!accepted.done) return state.SkipWithError(accepted.reason.c_str());
    if (!QORDialogEngine::Running().empty()) return state.SkipWithError("OK left the command running");
    if (!WroteAuthorizedValues(firstFact, state.range(0))) return state.SkipWithError("OK wrote no authorized values");
    qor::ClearFacts();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OkAuthorizedValues(benchmark::State& state) {
  MeasureOk(state, bench::LengthWithAuthorizedValues(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_OkAuthorizedValues)->Apply(bench::ListSizes)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The same between limits, so that the checks compare every value with them.
void BM_OkAuthorizedValuesWithinLimits(benchmark::State& state) {
  MeasureOk(state, bench::LengthWithAuthorizedValuesWithinLimits(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_OkAuthorizedValuesWithinLimits)->Apply(bench::ListSizes)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
