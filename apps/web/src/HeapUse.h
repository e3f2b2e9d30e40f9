// How much memory the process's heap holds now: what a session's product is measured by, since
// the platform keeps no account of a product's size.
#pragma once

#include <cstdint>

namespace zundrel::web {

/// The bytes of the heap in use (allocated and not freed), process-wide.
std::uint64_t HeapInUse();

} // namespace zundrel::web
