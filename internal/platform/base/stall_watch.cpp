#include "internal/platform/base/stall_watch.h"

#include <algorithm>

namespace tavo {
namespace {

// Samples kept per window: the start of the window is known to within 1/32 of it.
constexpr int kSlots = 32;

}  // namespace

StallWatch::StallWatch(Clock::duration window, Clock::time_point start)
    : window_(window),
      slot_(std::max<Clock::duration>(window / kSlots, std::chrono::milliseconds(1))),
      least_(std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::seconds>(window).count())) {
  samples_.push_back({start, start, 0});
}

bool StallWatch::stalled(std::int64_t total, Clock::time_point now) {
  Sample& newest = samples_.back();
  if (total != newest.total) {
    if (now - newest.first < slot_) {
      newest.total = total;
      newest.last = now;
    } else {
      samples_.push_back({now, now, total});
    }
  }
  const Clock::time_point from = now - window_;
  // The newest sample at or before the window's start is what the window is measured against.
  while (samples_.size() > 1 && samples_[1].last <= from) samples_.pop_front();
  if (samples_.front().last > from) return false;  // younger than one window
  return total - samples_.front().total < least_;
}

std::string StallWatch::text(Clock::duration window) {
  const auto seconds =
      std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::seconds>(window).count());
  return std::to_string(seconds) + " 秒内几乎没有收到数据";
}

}  // namespace tavo
