// The median a goal is judged on, and the spread bench/report prints beside it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace bench {

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

/// The lowest and highest of the medians of `rounds` consecutive runs of the values in turn, as if
/// they had been measured in that many rounds: a benchmark timed over many iterations in one round
/// shows the same spread as one repeated.
inline std::pair<double, double> RoundSpread(const std::vector<double>& values, std::size_t rounds = 5) {
  if (values.empty()) return {0.0, 0.0};
  rounds = std::min(rounds, values.size());
  double low = 0;
  double high = 0;
  for (std::size_t round = 0; round < rounds; ++round) {
    const auto first = values.begin() + static_cast<std::ptrdiff_t>(round * values.size() / rounds);
    const auto last = values.begin() + static_cast<std::ptrdiff_t>((round + 1) * values.size() / rounds);
    const double median = Median(std::vector<double>(first, last));
    low = round == 0 ? median : std::min(low, median);
    high = round == 0 ? median : std::max(high, median);
  }
  return {low, high};
}

} // namespace bench
