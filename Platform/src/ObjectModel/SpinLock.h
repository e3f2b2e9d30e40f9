// A lock for the registries that every platform object or number conversion passes through: held
// for a few instructions only, so that taking it costs one atomic exchange and no call.
#pragma once

#include <atomic>

namespace qor::objectmodel {

/// Meets BasicLockable, for std::lock_guard. Never held across a call that may take it again.
class SpinLock {
public:
  void lock() noexcept {
    while (_held.test_and_set(std::memory_order_acquire)) {
      // Another thread holds it for a few instructions: wait without writing.
      while (_held.test(std::memory_order_relaxed)) {
      }
    }
  }
  void unlock() noexcept { _held.clear(std::memory_order_release); }

private:
  std::atomic_flag _held;
};

} // namespace qor::objectmodel
