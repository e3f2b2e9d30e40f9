// Benchmarks of Locate on long text lists, with and without a removal before it.
#include "Framework/QORCollections.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

QORListValQORUnicodeString NumberedList(int entries) {
  QORListValQORUnicodeString list;
  for (int entry = 1; entry <= entries; ++entry)
    list.Append(QORUnicodeString(std::to_string(entry)));
  return list;
}

/// Locate should not depend on the list's length.
void LocateInLongList(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  QORListValQORUnicodeString list = NumberedList(entries);
  const QORUnicodeString last(std::to_string(entries));
  for (auto _ : state)
    benchmark::DoNotOptimize(list.Locate(last));
}
BENCHMARK(LocateInLongList)->Arg(1000)->Arg(100000);

/// A removal inside the list rebuilds the index at the next Locate: linear, once per removal.
void LocateAfterRemovalInside(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  QORListValQORUnicodeString list = NumberedList(entries);
  for (auto _ : state) {
    list.RemovePosition(1);
    list.Append("again");
    benchmark::DoNotOptimize(list.Locate("again"));
  }
}
BENCHMARK(LocateAfterRemovalInside)->Arg(1000)->Arg(100000);

/// Removing the last entry keeps the index exact: no rebuild.
void LocateAfterRemovingTheLast(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  QORListValQORUnicodeString list = NumberedList(entries);
  for (auto _ : state) {
    list.RemovePosition(list.Size());
    list.Append("again");
    benchmark::DoNotOptimize(list.Locate("again"));
  }
}
BENCHMARK(LocateAfterRemovingTheLast)->Arg(1000)->Arg(100000);

} // namespace

BENCHMARK_MAIN();
