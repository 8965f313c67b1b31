#include "internal/platform/base/stall_watch.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

using namespace std::chrono_literals;
using Clock = StallWatch::Clock;

TEST(StallWatchTest, BelowOneByteASecondOverTheWindowCountedBackFromNow) {
  const Clock::time_point t0{};
  struct Case {
    const char* name;
    // Bytes in all at each whole second after the start, from second 1 on.
    std::vector<std::int64_t> totals;
    // The first second at which the watch calls it a stall; 0 = never within the totals.
    int stalledAt;
  };
  std::vector<std::int64_t> flowingThenSilent(63, 0), trickle(130, 0), steady(130, 0);
  for (int s = 0; s < 63; ++s) flowingThenSilent[s] = s < 3 ? 1000 * (s + 1) : 3000;
  for (int s = 0; s < 130; ++s) {
    trickle[s] = (s + 1) / 2;  // one byte every two seconds
    steady[s] = s + 1;         // one byte a second: slow, never stalled
  }
  std::vector<std::int64_t> silentAfterMinute(130, 0);
  for (int s = 0; s < 130; ++s) silentAfterMinute[s] = s < 63 ? 1000 * (s + 1) : 63000;
  const Case cases[] = {
      {"nothing at all: one window from the start", std::vector<std::int64_t>(70, 0), 60},
      {"silent right after the last byte at 3 s", flowingThenSilent, 63},
      // The stall is measured from the last byte (second 63), not from a window boundary.
      {"silent after a minute of data", silentAfterMinute, 123},
      {"half a byte a second", trickle, 60},
      {"one byte a second", steady, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StallWatch watch(60s, t0);
    int at = 0;
    for (std::size_t s = 0; s < c.totals.size() && !at; ++s) {
      // Ticks twice a second, as the transfer's progress callback does.
      for (auto half : {0ms, 500ms}) {
        auto now = t0 + std::chrono::seconds(s + 1) + half;
        if (watch.stalled(c.totals[s], now)) {
          at = static_cast<int>(s + 1);
          break;
        }
      }
    }
    EXPECT_EQ(at, c.stalledAt);
  }
  // Exactly one window after the last byte, not a tick later.
  StallWatch watch(60s, t0);
  EXPECT_FALSE(watch.stalled(3000, t0 + 3s));
  EXPECT_FALSE(watch.stalled(3000, t0 + 63s - 1ms));
  EXPECT_TRUE(watch.stalled(3000, t0 + 63s));
}

TEST(StallWatchTest, ShortWindowsAskForOneByteAndNameTheirLength) {
  const Clock::time_point t0{};
  StallWatch watch(300ms, t0);
  EXPECT_FALSE(watch.stalled(0, t0 + 299ms));
  EXPECT_FALSE(watch.stalled(1, t0 + 300ms));
  EXPECT_FALSE(watch.stalled(1, t0 + 599ms));
  EXPECT_TRUE(watch.stalled(1, t0 + 600ms));
  EXPECT_EQ(StallWatch::text(60s), "60 秒内几乎没有收到数据");
  EXPECT_EQ(StallWatch::text(300ms), "1 秒内几乎没有收到数据");
}

}  // namespace
}  // namespace tavo
