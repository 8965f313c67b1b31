/*
 * Tests how a source's promised length is compared with what the packaged output holds.
 * checkReadWhole refuses a clearly short package with an IncompleteSource error that carries the
 * held seconds. registeredSeconds, heldSeconds and promisedSeconds decide which length is
 * recorded.
 */
#include "internal/transcode/whole_source.h"

#include <gtest/gtest.h>

namespace tavo::transcode {
namespace {

TEST(WholeSourceTest, OnlyAPackageClearlyShortOfItsSourceIsRefused) {
  const struct Case {
    double promised, held;
    const char* refusal;  // null: accepted
  } cases[] = {
      {6, 3, "视频文件不完整：应有 6 秒，只读出 3.0 秒，可能没有下载完"},
      {6.02, 5.1, nullptr},  // a second short at most
      {2, 0.9, "视频文件不完整：应有 2 秒，只读出 0.9 秒，可能没有下载完"},
      {100, 91, nullptr},  // nine tenths read: a container length a little off
      {100, 89.5, "视频文件不完整：应有 100 秒，只读出 89.5 秒，可能没有下载完"},
      {3600, 3599, nullptr},
      {6, 6.04, nullptr},
      {0, 3, nullptr},  // the container gives no length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.promised) + " " + std::to_string(c.held));
    // Each case is accepted when the package is short by about a second or less (6.02 vs 5.1) or
    // holds at least nine tenths (100 vs 91). Refusals include 2 vs 0.9 and 100 vs 89.5. A
    // promised length of 0 is never refused.
    Error e = checkReadWhole(c.promised, c.held);
    if (!c.refusal) {
      EXPECT_FALSE(e) << e.message();
      continue;
    }
    // The message shows the promised seconds as given and the held seconds to one decimal (3
    // becomes 3.0).
    EXPECT_EQ(e.message(), c.refusal);
    ASSERT_TRUE(e.is<IncompleteSource>());
    EXPECT_DOUBLE_EQ(e.find<IncompleteSource>()->Held, c.held);
  }
}

TEST(WholeSourceTest, TheRegisteredLengthIsWhatThePackageHolds) {
  // Takes the held length when it is shorter, caps it at the promised length (6.04 gives 6), and
  // uses whichever is nonzero when one is 0.
  EXPECT_DOUBLE_EQ(registeredSeconds(6, 5.6), 5.6);
  EXPECT_DOUBLE_EQ(registeredSeconds(6, 6.04), 6);
  EXPECT_DOUBLE_EQ(registeredSeconds(0, 4.2), 4.2);
  EXPECT_DOUBLE_EQ(registeredSeconds(6, 0), 6);

  app::Variant top, lower;
  top.M3U8 = "#EXTM3U\n#EXTINF:2.0,\n00000.ts\n#EXTINF:1.5,\n00001.ts\n";
  lower.M3U8 = "#EXTM3U\n#EXTINF:2.0,\n00000.ts\n#EXTINF:1.25,\n00001.ts\n";
  // EXTINF durations are summed per variant (3.5 and 3.25) and the smallest is taken. With no
  // variants the result is 0.
  EXPECT_DOUBLE_EQ(heldSeconds({top, lower}), 3.25);
  EXPECT_DOUBLE_EQ(heldSeconds({}), 0);

  // A sound that outlasts the picture plays to its end.
  Probe probe;
  probe.Duration = 8;
  EXPECT_DOUBLE_EQ(promisedSeconds(probe), 8);
  probe.VideoDuration = 3;
  // Duration wins over VideoDuration, which is used only when Duration is 0.
  EXPECT_DOUBLE_EQ(promisedSeconds(probe), 8);
  probe.Duration = 0;
  EXPECT_DOUBLE_EQ(promisedSeconds(probe), 3);
}

}  // namespace
}  // namespace tavo::transcode
