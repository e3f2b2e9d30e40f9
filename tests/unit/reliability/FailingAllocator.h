// An operator new that can be made to fail, for tests of what running out of memory does.
#pragma once

#include <cstddef>

namespace reliability {

/// Makes the next allocation that brings the bytes allocated from now past `bytes` throw
/// std::bad_alloc, once; allocations succeed again after it.
void FailAllocationAfter(std::size_t bytes);
/// True when an allocation failed since FailAllocationAfter; stops any failure still to come.
bool AllocationFailed();
/// The bytes allocated since FailAllocationAfter, while no allocation has failed yet.
std::size_t BytesAllocated();

} // namespace reliability
