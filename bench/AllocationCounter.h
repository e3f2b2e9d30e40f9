// The bytes held on the heap through operator new, counted by the benchmark program's own
// operator new, which the platform and the loaded module call too.
#pragma once

#include <cstddef>

namespace bench {

/// Bytes allocated with operator new and not yet deleted (usable sizes, as malloc gives them).
std::size_t LiveHeapBytes();

} // namespace bench
