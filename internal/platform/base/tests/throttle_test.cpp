/*
 * Drives Throttle through fixed time points with allowAt, so no real clock is read, and checks
 * which events pass at a 300 ms interval, in plain and in strict mode.
 */
#include "internal/platform/base/throttle.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

using namespace std::chrono_literals;

TEST(ThrottleTest, PassesFirstThenOncePerInterval) {
  auto t0 = Throttle::Clock::time_point{} + 1h;
  struct Case {
    bool strict;
    std::chrono::milliseconds at;
    bool force;
    bool passes;
  };
  // At least 300 ms apart; exactly 300 ms passes. Strict: more than 300 ms.
  std::vector<std::vector<Case>> runs = {
      {{false, 0ms, false, true},
       {false, 100ms, false, false},
       {false, 300ms, false, true},
       {false, 400ms, true, true},
       {false, 650ms, false, false},
       {false, 700ms, false, true}},
      {{true, 0ms, false, true}, {true, 300ms, false, false}, {true, 301ms, false, true}},
  };
  // Each run gets a fresh throttle whose strictness comes from its first case. In the plain run,
  // 650 ms is only 250 ms after the forced event at 400 ms, so it fails.
  for (const auto& run : runs) {
    Throttle throttle(300ms, run.front().strict);
    for (const auto& c : run)
      EXPECT_EQ(throttle.allowAt(t0 + c.at, c.force), c.passes) << c.at.count() << "ms";
  }
}

}  // namespace
}  // namespace tavo
