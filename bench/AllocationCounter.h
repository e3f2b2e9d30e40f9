// The bytes held on the heap through operator new while a count is on, counted by the benchmark
// program's own operator new, which the platform and the loaded module call too.
#pragma once

#include <cstddef>

namespace bench {

/// Counts what operator new gives and delete takes back (usable sizes, as malloc gives them) while
/// it lives, so that counting costs nothing to the timed runs. One at a time.
class HeapCount {
public:
  HeapCount();
  ~HeapCount();
  HeapCount(const HeapCount&) = delete;
  HeapCount& operator=(const HeapCount&) = delete;

  /// Bytes allocated and not deleted since the count began (negative when more was deleted than
  /// allocated: blocks of before the count).
  long long HeldBytes() const;
  /// Blocks allocated and not deleted since the count began (each costs the allocator a header
  /// beyond its usable size).
  long long HeldBlocks() const;
  /// The most bytes held at any moment since the count began.
  long long PeakBytes() const;
};

} // namespace bench
