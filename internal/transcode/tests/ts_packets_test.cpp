#include "internal/transcode/ts_packets.h"

#include <gtest/gtest.h>

namespace tavo::transcode {
namespace {

// One 188-byte packet of `pid` with the counter `cc`; `payload` false makes it adaptation only.
std::string packet(int pid, int cc, bool payload = true) {
  std::string p(188, '\xff');
  p[0] = 0x47;
  p[1] = static_cast<char>((pid >> 8) & 0x1F);
  p[2] = static_cast<char>(pid & 0xFF);
  p[3] = static_cast<char>((payload ? 0x10 : 0x20) | cc);
  if (!payload) p[4] = static_cast<char>(183);
  return p;
}

std::vector<int> countersOf(const std::string& ts) {
  std::vector<int> out;
  for (std::size_t at = 0; at < ts.size(); at += 188) out.push_back(ts[at + 3] & 0x0F);
  return out;
}

TEST(TSPacketsTest, CountersRunOnAcrossAJoin) {
  // A second run's packets start their counters at 0 again; the join carries them on, wraps
  // at 16, keeps the counter of a packet without payload and leaves the null PID alone.
  Counters counters{{0x100, 14}, {0x101, 3}};
  std::string ts = packet(0x100, 0) + packet(0x100, 1) + packet(0x100, 1, false) + packet(0x100, 2) +
                   packet(0x101, 0) + packet(0x1FFF, 7) + packet(0x1000, 5);
  continueCounters(ts, counters);
  EXPECT_EQ(countersOf(ts), (std::vector<int>{15, 0, 0, 1, 4, 7, 5}));
  EXPECT_EQ(counters, (Counters{{0x100, 1}, {0x101, 4}, {0x1000, 5}}));

  Counters before{{0x100, 14}, {0x101, 3}};
  const std::string unjoined = packet(0x100, 0) + packet(0x100, 1) + packet(0x101, 4);
  EXPECT_EQ(counterBreaks(unjoined, before), 1);
  Counters again{{0x100, 14}, {0x101, 3}};
  EXPECT_EQ(counterBreaks(ts, again), 0);
}

TEST(TSPacketsTest, ReadsTheTimeStampsOfPESStarts) {
  // A video PES start with PTS 2.08 s and DTS 2.00 s, then one audio start with only a PTS.
  auto stamp = [](int prefix, int64_t t) {
    std::string b(5, '\0');
    b[0] = static_cast<char>((prefix << 4) | (((t >> 30) & 7) << 1) | 1);
    b[1] = static_cast<char>((t >> 22) & 0xFF);
    b[2] = static_cast<char>((((t >> 15) & 0x7F) << 1) | 1);
    b[3] = static_cast<char>((t >> 7) & 0xFF);
    b[4] = static_cast<char>(((t & 0x7F) << 1) | 1);
    return b;
  };
  std::string video = packet(0x100, 0);
  video[1] = static_cast<char>(video[1] | 0x40);
  const std::string pes = std::string("\0\0\1\xe0\0\0\x80\xc0\x0a", 9) + stamp(3, 187200) + stamp(1, 180000);
  video.replace(4, pes.size(), pes);
  std::string audio = packet(0x101, 0);
  audio[1] = static_cast<char>(audio[1] | 0x40);
  const std::string apes = std::string("\0\0\1\xc0\0\0\x80\x80\x05", 9) + stamp(2, 8589934591);
  audio.replace(4, apes.size(), apes);

  const auto starts = pesStarts(video + packet(0x100, 1) + audio);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_TRUE(starts[0].video());
  EXPECT_EQ(starts[0].PTS, 187200);
  EXPECT_EQ(starts[0].DTS, 180000);
  EXPECT_TRUE(starts[1].audio());
  EXPECT_EQ(starts[1].PTS, 8589934591);  // the largest 33-bit time
  EXPECT_EQ(starts[1].DTS, starts[1].PTS);
}

}  // namespace
}  // namespace tavo::transcode
