#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

namespace tavo {

// Tells a transfer that moved less than one byte a second over the last `window` (at least one
// byte) from one that is merely slow. The window always ends now, so a stall right after the last
// byte is noticed one window after that byte. Not thread-safe: one watch per transfer.
class StallWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // The transfer starts at `start` with no bytes.
  explicit StallWatch(Clock::duration window, Clock::time_point start = Clock::now());

  // total: the bytes moved since the start, as known at `now`.
  bool stalled(std::int64_t total, Clock::time_point now = Clock::now());

  // The person's text for a stall over `window`: "60 秒内几乎没有收到数据".
  static std::string text(Clock::duration window);

 private:
  // Bytes seen by `last`; samples within one slot of each other share one entry.
  struct Sample {
    Clock::time_point first;
    Clock::time_point last;
    std::int64_t total;
  };

  Clock::duration window_;
  Clock::duration slot_;
  std::int64_t least_;
  std::deque<Sample> samples_;
};

}  // namespace tavo
