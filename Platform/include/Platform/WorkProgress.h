// How far a long piece of work (loading or saving a model file) has gone, and the way to stop it.
// The work runs on one thread and advances it; any other thread reads it and may cancel it.
#pragma once

#include <algorithm>
#include <atomic>

namespace qor {

class WorkProgress {
public:
  /// Asks the work to stop at its next step: it then fails and changes nothing.
  void Cancel() noexcept { _cancelled.store(true, std::memory_order_relaxed); }
  bool IsCancelled() const noexcept { return _cancelled.load(std::memory_order_relaxed); }
  /// How much of the work is done, from 0 to 1 (never going back).
  double Fraction() const noexcept { return _fraction.load(std::memory_order_relaxed); }

  /// For the work: `fraction` of it is done. False when the work should stop.
  bool Advance(double fraction) noexcept {
    double known = _fraction.load(std::memory_order_relaxed);
    const double wanted = std::clamp(fraction, 0.0, 1.0);
    while (wanted > known && !_fraction.compare_exchange_weak(known, wanted, std::memory_order_relaxed)) {
    }
    return !IsCancelled();
  }

private:
  std::atomic<bool> _cancelled{false};
  std::atomic<double> _fraction{0.0};
};

} // namespace qor
