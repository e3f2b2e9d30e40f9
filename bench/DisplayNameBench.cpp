// The platform's order of N components by display name (the session locale's collation at its
// first level with numeric ordering), on titles of several scripts with accents and numbers.
#include "BenchSizes.h"

#include "CommandFramework.h"
#include "Platform/Settings.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

/// A component with a title and an id.
class Titled : public QORIPLMComponent {
public:
  explicit Titled(std::string title) : _title(std::move(title)) {}
  QORUnicodeString GetDisplayName() override { return _title; }
  QORUnicodeString GetComponentId() override { return _title; }

private:
  QORUnicodeString _title;
};

/// Titles that mix scripts, cases, accents in both normalization forms, and numbers: the same few
/// words numbered apart, so that most comparisons reach the digits.
std::vector<std::string> Titles(int count) {
  const std::vector<std::string> words{"Épaisseur",
                                       "epaisseur",
                                       "E\xCC\x81"
                                       "cart",
                                       "Zone",
                                       "жук",
                                       "Яблоко",
                                       "Ωμέγα",
                                       "Œuvre",
                                       "length",
                                       "Length"};
  std::vector<std::string> titles;
  titles.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int number = (i * 7919) % count; // 7919 is prime: a fixed shuffle of 0..count-1
    titles.push_back(words[static_cast<std::size_t>(i) % words.size()] + " " + std::to_string(number));
  }
  return titles;
}

void BM_OrderByDisplayName(benchmark::State& state) {
  qor::SessionSettings french;
  french.locale = "fr";
  qor::SetCurrentSessionSettings(&french);
  std::vector<QORHandle<Titled>> components;
  QORListPtrQORIPLMComponent list;
  for (const std::string& title : Titles(static_cast<int>(state.range(0)))) {
    components.push_back(QORHandle<Titled>::Adopt(new Titled(title)));
    list.Append(components.back().get());
  }
  for (auto _ : state) {
    QORRawCollint order;
    if (FAILED(QORLPReorderServices::ReorderByDisplayName(list, "", order))) state.SkipWithError("no collator");
    benchmark::DoNotOptimize(order.Size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  qor::SetCurrentSessionSettings(nullptr);
}
BENCHMARK(BM_OrderByDisplayName)->Apply(bench::ListSizes)->Unit(benchmark::kMillisecond);

} // namespace
