// Formulas in the product: loading a product of 1,000,000 parameters of which a fifth have formulas
// against the same product without them, a change at the head of a chain of 100,000 formulas
// recomputed and recorded against writing the same values through the same platform writes, and
// setting one formula in a product of 1,000,000 against one of 1,000.
#include "BenchSession.h"

#include "Parameters/QORIPLMParameter.h"
#include "Platform/Facts.h"
#include "Platform/Formulas.h"
#include "Platform/ProductChanges.h"
#include "Platform/ProductModel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Appended rather than joined with "P" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a
// literal joined to a temporary string.
std::string Id(int index) {
  std::string id(1, 'P');
  id += std::to_string(index);
  return id;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

/// A root "Bracket" of `count` lengths; with formulas, every fifth reads two parameters before it
/// ("P12 * 2 + P40 / 4 - 1 mm"), the other entries being the same either way.
std::string LengthsProduct(int count, bool formulas) {
  std::string text;
  text.reserve(static_cast<std::size_t>(count) * (formulas ? 110 : 90));
  text += R"({"format":"zundrel-model","version":1,"settings":{},"root":{"id":"Bracket","title":"Bracket",)";
  text += R"("parameters":[)";
  std::mt19937 random(11);
  for (int index = 0; index < count; ++index) {
    if (index > 0) text += ',';
    text += R"({"id":")";
    text += Id(index);
    text += R"(","type":"LengthParameter","displayUnit":"mm","value":)";
    text += Number(0.001 * (index % 1000 + 1));
    if (index % 5 == 4) {
      const std::string first = Id(static_cast<int>(random() % static_cast<unsigned>(index)));
      const std::string second = Id(static_cast<int>(random() % static_cast<unsigned>(index)));
      if (formulas) {
        text += R"(,"formula":")";
        text += first;
        text += " * 2 + ";
        text += second;
        text += R"( / 4 - 1 mm")";
      }
    }
    text += '}';
  }
  text += R"(],"children":[],"publications":[]}})";
  return text;
}

/// The two texts of the load, made once.
const std::pair<std::string, std::string>& LoadTexts() {
  static const std::pair<std::string, std::string> texts{LengthsProduct(1'000'000, false),
                                                         LengthsProduct(1'000'000, true)};
  return texts;
}

/// Loading the product of a million lengths without formulas (0) and with a fifth of them computed
/// (1): the graph is built and the formulas compiled, nothing is computed.
void BM_LoadWithFormulas(benchmark::State& state) {
  const bool formulas = state.range(0) != 0;
  const std::string& text = formulas ? LoadTexts().second : LoadTexts().first;
  for (auto _ : state) {
    std::string error;
    std::unique_ptr<qor::Product> product = qor::Product::LoadFromText(text, "bench", error);
    if (!product) return state.SkipWithError(error.c_str());
    state.PauseTiming();
    product.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadWithFormulas)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

constexpr int kChain = 100'000;

/// A chain of lengths: P0, then each P<i> = P<i-1> + 1 mm (or, without formulas, the same values).
std::string ChainProduct(bool formulas) {
  std::string text = R"({"format":"zundrel-model","version":1,"settings":{},"root":{"id":"Bracket",)";
  text += R"("title":"Bracket","parameters":[)";
  for (int index = 0; index <= kChain; ++index) {
    if (index > 0) text += ',';
    text += R"({"id":")";
    text += Id(index);
    text += R"(","type":"LengthParameter","value":)";
    text += Number(0.001 * index);
    if (formulas && index > 0) {
      text += R"(,"formula":")";
      text += Id(index - 1);
      text += R"( + 1 mm")";
    }
    text += '}';
  }
  text += R"(],"children":[],"publications":[]}})";
  return text;
}

/// A command that changes P0 (0: and writes each of the 100,000 values after it through the
/// parameters' writer; 1: and has them recomputed by their formulas), recorded as the front ends
/// record a command; the values go back and forth between two heads.
void BM_RecomputeChain(benchmark::State& state) {
  const bool formulas = state.range(0) != 0;
  bench::PreparePlatform();
  bench::BenchProduct product(ChainProduct(formulas));
  if (!product.Ok()) return state.SkipWithError(product.Error().c_str());
  std::vector<QORIPLMParameter_var> chain;
  for (int index = 0; index <= kChain; ++index)
    chain.emplace_back(product.Product().Find("Bracket/" + Id(index)));
  double head = 0.0;
  for (auto _ : state) {
    head = head == 0.0 ? 0.5 : 0.0;
    qor::ChangeRecording recording(product.Product());
    qor::FormulaCommand command(product.Product());
    chain[0]->SetRealValue(head);
    if (!formulas) {
      for (int index = 1; index <= kChain; ++index)
        chain[static_cast<std::size_t>(index)]->SetRealValue(head + 0.001 * index);
    }
    const std::size_t written = command.End();
    const qor::ProductChange change = recording.Finish();
    if (formulas && written != static_cast<std::size_t>(kChain)) return state.SkipWithError("not all recomputed");
    benchmark::DoNotOptimize(change.IsEmpty());
    state.PauseTiming();
    qor::ClearFacts();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RecomputeChain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// Setting one formula in the product of N lengths a fifth of which have formulas, as the journal's
/// and the studio's command does (names, dimensions, cycle check, the write and the recompute of
/// what depends on it): a thousand formulas, each on a parameter with one, reading two before it.
void BM_SetFormulaInProduct(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  bench::PreparePlatform();
  bench::BenchProduct product(LengthsProduct(count, true));
  if (!product.Ok()) return state.SkipWithError(product.Error().c_str());
  std::mt19937 random(7);
  std::vector<std::pair<std::string, std::string>> changes;
  for (int n = 0; n < 1000; ++n) {
    const int index = 4 + 5 * static_cast<int>(random() % static_cast<unsigned>(count / 5));
    const std::string first = Id(static_cast<int>(random() % static_cast<unsigned>(index)));
    const std::string second = Id(static_cast<int>(random() % static_cast<unsigned>(index)));
    changes.emplace_back("Bracket/" + Id(index), first + " * 3 + " + second + " / 2 - 1 mm");
  }
  double seconds = 0.0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (const auto& [path, text] : changes) {
      qor::FormulaRefusal refusal;
      if (!qor::SetFormula(product.Product(), path, text, &refusal))
        return state.SkipWithError(refusal.message.c_str());
    }
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    state.PauseTiming();
    qor::ClearFacts();
    state.ResumeTiming();
  }
  state.counters["us_per_formula"] = seconds * 1e6 / static_cast<double>(state.iterations() * changes.size());
}
BENCHMARK(BM_SetFormulaInProduct)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace
