// A token bucket: so many events a second on average, so many at once.
#pragma once

#include <algorithm>
#include <chrono>

namespace zundrel::web {

class RateBucket {
public:
  RateBucket(double perSecond, double burst) : _rate(perSecond), _burst(burst), _tokens(burst), _last(Clock::now()) {}
  /// Takes one event's token; false when none is left (the event is refused).
  bool Take() {
    Fill();
    if (_tokens < 1.0) return false;
    _tokens -= 1.0;
    return true;
  }
  /// True when an event would be let through now (nothing taken).
  bool CanTake() {
    Fill();
    return _tokens >= 1.0;
  }

private:
  using Clock = std::chrono::steady_clock;
  void Fill() {
    const Clock::time_point now = Clock::now();
    _tokens = std::min(_burst, _tokens + std::chrono::duration<double>(now - _last).count() * _rate);
    _last = now;
  }

  double _rate;
  double _burst;
  double _tokens;
  Clock::time_point _last;
};

} // namespace zundrel::web
