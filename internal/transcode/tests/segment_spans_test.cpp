#include "internal/transcode/segment_spans.h"

#include <gtest/gtest.h>

#include "internal/transcode/playlist.h"

namespace tavo::transcode {
namespace {

const char* kCopied =
    "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n"
    "#EXT-X-KEY:METHOD=AES-128,URI=\"key\",IV=0x00000000000000000000000000000000\n"
    "#EXTINF:2.000000,\n00000.ts\n#EXTINF:0.100000,\n00001.ts\n#EXT-X-ENDLIST\n";

TEST(SegmentSpansTest, EachSegmentListsItsSpanOnTheTimeLine) {
  const struct Case {
    const char* name;
    std::vector<std::optional<double>> starts;
    double start, end;
    const char* durations;  // the EXTINF and target lines as written
  } cases[] = {
      // Where the rendition starts (the sound, before the first picture) to the next segment,
      // and on to where the last one's time stamps end; the target grows to hold 4 s.
      {"measured", {0.08, 2.08}, 0.04, 6.04, "#EXT-X-TARGETDURATION:4|#EXTINF:2.040000,|#EXTINF:3.960000,|"},
      {"start told by its picture",
       {0.08, 2.08},
       -1,
       4.08,
       "#EXT-X-TARGETDURATION:2|#EXTINF:2.000000,|#EXTINF:2.000000,|"},
      // What cannot be read keeps the muxer's figures.
      {"end unknown", {0.08, 2.08}, 0.04, -1, "#EXT-X-TARGETDURATION:2|#EXTINF:2.040000,|#EXTINF:0.100000,|"},
      {"second start unreadable",
       {0.08, std::nullopt},
       0.04,
       6.04,
       "#EXT-X-TARGETDURATION:2|#EXTINF:2.000000,|#EXTINF:0.100000,|"},
      {"time stamps that go back",
       {0.08, 2.08},
       0.04,
       1.0,
       "#EXT-X-TARGETDURATION:2|#EXTINF:2.040000,|#EXTINF:0.100000,|"},
      {"no starts", {}, 0.04, 6.04, "#EXT-X-TARGETDURATION:2|#EXTINF:2.000000,|#EXTINF:0.100000,|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = withMeasuredSpans(kCopied, c.starts, c.start, c.end);
    std::string durations;
    for (auto line : playlistLines(text))
      if (line.starts_with("#EXTINF:") || line.starts_with("#EXT-X-TARGETDURATION:"))
        durations += std::string(line) + "|";
    EXPECT_EQ(durations, c.durations);
    // Every other line stays as the muxer wrote it.
    EXPECT_TRUE(text.starts_with("#EXTM3U\n#EXT-X-VERSION:3\n")) << text;
    EXPECT_NE(text.find("IV=0x00000000000000000000000000000000\n#EXTINF:"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\n00001.ts\n#EXT-X-ENDLIST\n")) << text;
  }
}

}  // namespace
}  // namespace tavo::transcode
