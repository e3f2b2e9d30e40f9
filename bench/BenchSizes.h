// The list sizes every list benchmark runs at, so that the goals compare like with like.
#pragma once

#include <benchmark/benchmark.h>

namespace bench {

/// N = 1,000, 10,000 and 100,000.
inline void ListSizes(benchmark::internal::Benchmark* benchmark) {
  for (int size : {1'000, 10'000, 100'000})
    benchmark->Arg(size);
}

} // namespace bench
