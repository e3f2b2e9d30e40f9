// What both DOM peers of the load do with their document: visit every parameter of every object and
// read each of its fields, nested limits, tolerances and lists included, into a sum that the
// program prints, so that no field goes unread. Written once for any DOM through its visitor.
#pragma once

#include <cstdint>
#include <cstdio>

namespace bench {

/// The count of parameters visited and a sum over their fields (string lengths, numbers, booleans).
struct WalkSum {
  std::uint64_t parameters = 0;
  double sum = 0;

  void Print() const { std::printf("%llu parameters, sum %.6g\n", static_cast<unsigned long long>(parameters), sum); }
};

} // namespace bench
