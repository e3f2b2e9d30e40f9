// A counting operator new: while a count is on, every allocation adds its usable size and every
// delete takes it off, so that a benchmark can tell what an open panel holds.
#include "AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Replaces the global operator new and delete with versions over malloc and free that tally held
// bytes, held blocks and the peak. The forms of new end in Allocate or AllocateAligned and those
// of delete in Release, and all three report to Count. A HeapCount zeroes the totals and counts
// for as long as it lives. The totals are one global set, so a second HeapCount would reset the
// first, and the end of either stops both.
std::atomic<bool> g_counting{false};
std::atomic<long long> g_heldBytes{0};
std::atomic<long long> g_heldBlocks{0};
std::atomic<long long> g_peakBytes{0};

void Count(void* memory, long long sign) {
  // Blocks from before the count are subtracted when freed during it, so the held figures are net
  // changes and can drop below zero.
  if (!g_counting.load(std::memory_order_relaxed)) return;
  // fetch_add returns the old total, so the change is added again to get the new one: 64 held plus
  // a block of 24 gives 88. The usable size is asked for both times, which makes a block's delete
  // cancel its new exactly.
  const long long held =
      g_heldBytes.fetch_add(sign * static_cast<long long>(malloc_usable_size(memory)), std::memory_order_relaxed) +
      sign * static_cast<long long>(malloc_usable_size(memory));
  g_heldBlocks.fetch_add(sign, std::memory_order_relaxed);
  // Benchmarks count on one thread: a plain compare and store is enough.
  if (held > g_peakBytes.load(std::memory_order_relaxed)) g_peakBytes.store(held, std::memory_order_relaxed);
}

void* Allocate(std::size_t size) {
  // malloc(0) may return null, which would pass for a lack of memory.
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (!memory) throw std::bad_alloc();
  Count(memory, 1);
  return memory;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + align - 1) / align * align;
  void* memory = std::aligned_alloc(align, rounded == 0 ? align : rounded);
  if (!memory) throw std::bad_alloc();
  Count(memory, 1);
  return memory;
}

void Release(void* memory) noexcept {
  // Deleting null is legal and must not lower the block count.
  if (!memory) return;
  // Before free, since the size can only be asked of a live block.
  Count(memory, -1);
  std::free(memory);
}

} // namespace

namespace bench {

HeapCount::HeapCount() {
  g_heldBytes.store(0, std::memory_order_relaxed);
  g_heldBlocks.store(0, std::memory_order_relaxed);
  g_peakBytes.store(0, std::memory_order_relaxed);
  // Switched on last, once the totals are zero.
  g_counting.store(true, std::memory_order_relaxed);
}

HeapCount::~HeapCount() {
  g_counting.store(false, std::memory_order_relaxed);
}

long long HeapCount::HeldBytes() const {
  return g_heldBytes.load(std::memory_order_relaxed);
}

long long HeapCount::HeldBlocks() const {
  return g_heldBlocks.load(std::memory_order_relaxed);
}

long long HeapCount::PeakBytes() const {
  return g_peakBytes.load(std::memory_order_relaxed);
}

} // namespace bench

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // An exception leaving a noexcept function would end the program; this form reports failure as
  // null.
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}

void operator delete(void* memory) noexcept {
  Release(memory);
}
void operator delete[](void* memory) noexcept {
  Release(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  Release(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  Release(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  Release(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  Release(memory);
}
// Memory from aligned_alloc goes back through free as well, so the alignment is not needed.
void operator delete(void* memory, std::align_val_t) noexcept {
  Release(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  Release(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  Release(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  Release(memory);
}
