// The test program's own operator new and delete (on malloc and free), which fail on request.
#include "FailingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Each form of new here ends in malloc or aligned_alloc and each delete in free. While armed, an
// allocation first spends its size from a byte budget; one asking for more than is left ends the
// armed state, records the failure and throws std::bad_alloc, which the nothrow forms turn into
// null. FailAllocationAfter sets up the state that the other two functions read, so it comes
// first.
std::atomic<bool> g_armed{false};
std::atomic<bool> g_failed{false};
std::atomic<std::size_t> g_left{0};
std::atomic<std::size_t> g_given{0};

void* Allocate(std::size_t size) {
  if (g_armed.load(std::memory_order_relaxed)) {
    const std::size_t left = g_left.load(std::memory_order_relaxed);
    // A request for exactly what is left succeeds: with 100 bytes left, 100 passes and leaves 0,
    // and the next single byte throws.
    if (size > left) {
      // Disarmed before the throw, so code that handles the exception can allocate again.
      g_armed.store(false, std::memory_order_relaxed);
      g_failed.store(true, std::memory_order_relaxed);
      throw std::bad_alloc();
    }
    g_left.store(left - size, std::memory_order_relaxed);
  }
  // malloc(0) may give null, which the next line would take for a failure.
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (!memory) throw std::bad_alloc();
  return memory;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  const auto align = static_cast<std::size_t>(alignment);
  // Rounds up to a multiple of the alignment, as aligned_alloc may require: 100 bytes at 64 give
  // 163 / 64 * 64 = 128. Size 0 stays 0, hence the fallback to one whole alignment below.
  const std::size_t rounded = (size + align - 1) / align * align;
  if (g_armed.load(std::memory_order_relaxed)) {
    // Counted as an ordinary allocation of that size.
    std::free(Allocate(rounded));
  }
  void* memory = std::aligned_alloc(align, rounded == 0 ? align : rounded);
  if (!memory) throw std::bad_alloc();
  return memory;
}

} // namespace

namespace reliability {

void FailAllocationAfter(std::size_t bytes) {
  g_failed.store(false, std::memory_order_relaxed);
  g_given.store(bytes, std::memory_order_relaxed);
  g_left.store(bytes, std::memory_order_relaxed);
  g_armed.store(true, std::memory_order_relaxed);
}

std::size_t BytesAllocated() {
  // With 1000 given and 400 left, this is 600.
  return g_given.load(std::memory_order_relaxed) - g_left.load(std::memory_order_relaxed);
}

bool AllocationFailed() {
  g_armed.store(false, std::memory_order_relaxed);
  return g_failed.load(std::memory_order_relaxed);
}

} // namespace reliability

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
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
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
