/*
 * Tests the rate-text helpers and number formatters with worked values. rateK reads a rate text as
 * kilobits, scaleRate and doubleRate rewrite one, lowAudio picks an audio rate by output size, and
 * withinCap compares a rate with the probed source bitrate. A failing case prints its input text.
 */
#include "internal/transcode/rates.h"

#include <gtest/gtest.h>

#include "internal/transcode/number_text.h"

namespace tavo::transcode {
namespace {

TEST(RatesTest, RateTexts) {
  struct Case {
    const char* text;
    int64_t k;
  } cases[] = {{"2500k", 2500}, {"1.5m", 1500}, {" 2M ", 2000}, {"800000", 800},
               {"", 0},         {"fast", 0},    {"k", 0},       {"1e30k", INT64_MAX},
               {"nank", 0},     {"infm", 0},    {"-5k", -5},    {"999", 0}};
  // A bare number is read as bits and divided down with truncation (800000 gives 800, 999 gives
  // 0). Empty or unreadable text gives 0, a negative passes through, and a value too large for
  // int64 is held at INT64_MAX.
  for (const auto& c : cases) EXPECT_EQ(rateK(c.text), c.k) << c.text;

  // Results keep the input's unit (2M becomes 1200k, a bare 800000 becomes 480000). An empty rate
  // gives 2000k whatever the factor, and an unreadable k rate gives 1k.
  EXPECT_EQ(scaleRate("2500k", 0.6), "1500k");
  EXPECT_EQ(scaleRate("2M", 0.6), "1200k");
  EXPECT_EQ(scaleRate("800000", 0.6), "480000");
  EXPECT_EQ(scaleRate("", 0.6), "2000k");
  EXPECT_EQ(scaleRate("", 7), "2000k");
  EXPECT_EQ(scaleRate("xk", 0.6), "1k");

  // An unreadable rate comes back unchanged rather than as a number.
  EXPECT_EQ(doubleRate("2500k"), "5000k");
  EXPECT_EQ(doubleRate("1.5M"), "3M");
  EXPECT_EQ(doubleRate("441k"), "882k");
  EXPECT_EQ(doubleRate("fastk"), "fastk");
}

TEST(RatesTest, AudioAndCap) {
  Output small, big;
  small.Width = 854;
  small.Height = 480;
  big.Width = 1280;
  big.Height = 720;
  // At 854x480, 128k drops to 96k, a lower 64k stays, and an empty rate gives 96k. At 1280x720,
  // 128k is kept.
  EXPECT_EQ(lowAudio(small, "128k"), "96k");
  EXPECT_EQ(lowAudio(small, "64k"), "64k");
  EXPECT_EQ(lowAudio(small, ""), "96k");
  EXPECT_EQ(lowAudio(big, "128k"), "128k");

  Probe p;
  p.VBitrate = 2'000'000;
  // For a 2,000,000 b/s source, the pass boundary lies between 1900k and 1905k. An empty cap
  // always passes, and an unknown source bitrate of 0 fails.
  EXPECT_TRUE(withinCap(p, "2800k"));
  EXPECT_TRUE(withinCap(p, "1905k"));
  EXPECT_FALSE(withinCap(p, "1900k"));
  EXPECT_TRUE(withinCap(p, ""));
  p.VBitrate = 0;
  EXPECT_FALSE(withinCap(p, "2800k"));
}

TEST(RatesTest, NumberTexts) {
  EXPECT_EQ(formatShortG(2), "2");
  EXPECT_EQ(formatShortG(12), "12");
  EXPECT_EQ(formatShortG(100000), "100000");
  EXPECT_EQ(formatShortG(1e6), "1e+06");
  EXPECT_EQ(formatShortG(2.5), "2.5");
  EXPECT_EQ(formatFixed(60, 3), "60.000");
  EXPECT_EQ(formatFixed(0.049, 2), "0.05");
  // even rounds to the nearest even number and can reach 0, while even2 never goes below 2.
  EXPECT_EQ(even(853.33), 854);
  EXPECT_EQ(even(0.64), 0);
  EXPECT_EQ(even2(1), 2);
  EXPECT_EQ(even2(361), 360);
  // Doubles beyond int64 saturate instead of overflowing.
  EXPECT_EQ(toInt64(1e300), INT64_MAX);
  EXPECT_EQ(toInt64(-1e300), INT64_MIN);
}

}  // namespace
}  // namespace tavo::transcode
