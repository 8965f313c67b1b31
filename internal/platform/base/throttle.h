#pragma once

#include <chrono>
#include <mutex>
#include <optional>

namespace tavo {

// Lets an event through at most once per interval; the first always passes.
// `strict` asks for more than the interval to have passed (else at least the interval).
class Throttle {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Throttle(Clock::duration interval, bool strict = false) : interval_(interval), strict_(strict) {}

  // True when the event may be made now; a forced event always passes and restarts the interval.
  bool allow(bool force = false) { return allowAt(Clock::now(), force); }

  bool allowAt(Clock::time_point now, bool force = false) {
    std::lock_guard lock(mu_);
    if (!force && last_) {
      auto gap = now - *last_;
      if (strict_ ? gap <= interval_ : gap < interval_) return false;
    }
    last_ = now;
    return true;
  }

 private:
  std::mutex mu_;
  Clock::duration interval_;
  bool strict_;
  std::optional<Clock::time_point> last_;
};

}  // namespace tavo
