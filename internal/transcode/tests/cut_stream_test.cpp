/*
 * Checks when endsInsideVideoPacket reports a cut file. The tool encodes one HEVC and AAC clip as
 * plain TS with 188-byte packets, as M2TS with 192-byte packets, and as MP4. For each transport
 * stream it finds the first video and audio PIDs, then writes copies truncated at chosen offsets
 * near the middle. Only an end that falls within a video packet, past its PID bytes, counts as a
 * cut; ends in sound packets, ends on packet boundaries, MP4 files, missing files and empty files
 * do not.
 */
#include "internal/transcode/cut_stream.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "internal/transcode/tests/media.h"
#include "internal/transcode/ts_packets.h"

namespace tavo::transcode {
namespace {

using test::Scratch;
namespace fs = std::filesystem;

constexpr std::size_t kTS = 188;

// The offset of the first packet of `pid` from `from` on, in a file of `unit`-byte packets.
std::size_t packetOf(const std::string& data, int pid, std::size_t from, std::size_t unit) {
  // 0 for TS. For M2TS it is the 4-byte prefix that comes before each packet's sync byte.
  const std::size_t sync = unit - kTS;
  // The start is rounded down to a packet boundary: with from 1000 and unit 192, the search begins
  // at 960.
  for (std::size_t at = from / unit * unit; at + unit <= data.size(); at += unit) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at + sync);
    // The PID is 13 bits: the low five bits of byte 1, followed by all of byte 2.
    if ((((p[1] & 0x1F) << 8) | p[2]) == pid) return at;
  }
  return std::string::npos;
}

TEST(CutStreamTest, OnlyAnEndInsideAVideoPacketIsACut) {
  // Transport streams cut off where a download may stop: inside a picture's packet, inside a
  // sound packet, between two packets.
  Scratch dir;
  const std::vector<std::string> hevc = {
      "-c:v",     "libx265", "-preset", "ultrafast", "-x265-params", "log-level=error",
      "-pix_fmt", "yuv420p", "-c:a",    "aac"};
  test::makeClip(dir / "whole.ts", 320, 180, 3, true, hevc);
  auto m2ts = hevc;
  // M2TS mode writes 192-byte packets, each with a 4-byte prefix.
  m2ts.insert(m2ts.end(), {"-f", "mpegts", "-mpegts_m2ts_mode", "1"});
  test::makeClip(dir / "whole.m2ts", 320, 180, 3, true, m2ts);
  test::makeClip(dir / "whole.mp4", 320, 180, 3);

  for (const std::string name : {"whole.ts", "whole.m2ts"}) {
    SCOPED_TRACE(name);
    const std::size_t unit = name.ends_with(".m2ts") ? kTS + 4 : kTS;
    const std::string data = test::readText(dir / name);
    ASSERT_EQ(data.size() % unit, 0u);
    int video = -1, audio = -1;
    std::string packets;
    // The prefixes are stripped so pesStarts sees plain 188-byte packets.
    for (std::size_t at = 0; at + unit <= data.size(); at += unit) packets.append(data, at + unit - kTS, kTS);
    for (const auto& s : pesStarts(packets)) {
      if (s.video() && video < 0) video = s.Pid;
      if (s.audio() && audio < 0) audio = s.Pid;
    }
    ASSERT_GE(video, 0);
    ASSERT_GE(audio, 0);
    // Cuts are taken past the middle, where both streams are well under way.
    const std::size_t half = data.size() / 2;
    const struct Case {
      const char* what;
      std::size_t size;
      bool cut;
    } cases[] = {
        {"whole", data.size(), false},
        {"inside a picture", packetOf(data, video, half, unit) + 100, true},
        {"inside a picture's packet header", packetOf(data, video, half, unit) + unit - kTS + 3, true},
        {"inside a sound packet", packetOf(data, audio, half, unit) + 100, false},
        {"between packets", packetOf(data, video, half, unit), false},
        {"one byte into a packet", packetOf(data, video, half, unit) + 1, false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      ASSERT_LT(c.size, data.size() + 1);
      test::writeText(dir / "cut", data.substr(0, c.size));
      EXPECT_EQ(endsInsideVideoPacket(dir / "cut"), c.cut);
    }
  }
  // A non-TS file, whole or cut, a missing file and an empty file all give false.
  EXPECT_FALSE(endsInsideVideoPacket(dir / "whole.mp4"));
  const std::string mp4 = test::readText(dir / "whole.mp4");
  test::writeText(dir / "cut.mp4", mp4.substr(0, mp4.size() / 2));
  EXPECT_FALSE(endsInsideVideoPacket(dir / "cut.mp4"));
  EXPECT_FALSE(endsInsideVideoPacket(dir / "missing.ts"));
  test::writeText(dir / "empty.ts", "");
  EXPECT_FALSE(endsInsideVideoPacket(dir / "empty.ts"));
}

}  // namespace
}  // namespace tavo::transcode
