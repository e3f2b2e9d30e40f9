// The heap in use, from the allocator that serves this build: glibc's, or the sanitizer's, which
// replaces it and keeps its own account.
#include "HeapUse.h"

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZUNDREL_HEAP_FROM_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZUNDREL_HEAP_FROM_SANITIZER 1
#endif

#ifdef ZUNDREL_HEAP_FROM_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

namespace zundrel::web {

std::uint64_t HeapInUse() {
#ifdef ZUNDREL_HEAP_FROM_SANITIZER
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = ::mallinfo2();
  // Small blocks from the arenas, and the large ones mapped on their own.
  return static_cast<std::uint64_t>(info.uordblks) + static_cast<std::uint64_t>(info.hblkhd);
#endif
}

} // namespace zundrel::web
