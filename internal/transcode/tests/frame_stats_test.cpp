/*
 * Checks which encoder progress lines frameStatsSeconds turns into encoded seconds when given 2 as
 * its second argument. Only lines that start with an out= index of 0 or 1 and carry a numeric
 * time= yield a value. An out= 2 line, a time of nan, a line without out=, a cut-off line and an
 * empty line all yield none.
 */
#include <gtest/gtest.h>

#include "internal/transcode/frame_stats_watch.h"

namespace tavo::transcode {
namespace {

// Each case pairs a raw line with the expected seconds; std::nullopt means the line must not count
// as progress.
TEST(FrameStatsTest, EncodedTimeOfTheRenditionsLines) {
  const struct {
    const char* line;
    std::optional<double> seconds;
  } cases[] = {
      {"out=  0 st=  0 frame=    12 q= 21.0 f_size=   2618 s_size=        7kB time= 0.480 br=   523.6kbits/s "
       "avg_br=  1513.4kbits/s type= P",
       0.48},
      {"out=  1 st=  0 frame=   250 q= 28.0 f_size=    818 s_size=      210kB time= 10.000 br= 1.0kbits/s "
       "type= B",
       10.0},
      // The sprite sheets are the third output here: their times are no encode progress.
      {"out=  2 st=  0 frame=     0 q= 5.0 f_size=  30000 s_size=        0kB time= 0.010 br= 1.0kbits/s "
       "type= I",
       std::nullopt},
      {"out=  0 st=  0 frame=     0 q= 21.0 f_size=   7567 s_size=        0kB time= nan br= 0kbits/s type= I",
       std::nullopt},
      {"frame=     3 q= 21.0 f_size=   2270 s_size=       10kB time= 0.080 br=   454.0kbits/s", std::nullopt},
      {"out=  0 st=  0 frame=", std::nullopt},
      {"", std::nullopt},
  };
  // The line goes into the failure message, so a failing case can be identified among the table's
  // rows.
  for (const auto& c : cases) EXPECT_EQ(frameStatsSeconds(c.line, 2), c.seconds) << c.line;
}

}  // namespace
}  // namespace tavo::transcode
