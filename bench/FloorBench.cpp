// The floor the panel goals are measured against: the platform's own number texts of N numbers
// with 3 decimals, each kept in a vector of strings.
#include "BenchSession.h"
#include "BenchSizes.h"
#include "ModelTexts.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_Floor(benchmark::State& state) {
  const std::vector<double> numbers = bench::ShownNumbers(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::string> texts;
    for (double number : numbers)
      texts.push_back(QORCkeNumbersDisplay::DoubleToUString(number, 3, 0, false).Utf8());
    benchmark::DoNotOptimize(texts.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Floor)->Apply(bench::ListSizes)->Unit(benchmark::kMillisecond);

} // namespace
