/*
 * Reads a rendition's index.m3u8 for its discontinuity tags and media sequence, then decrypts each
 * listed segment in playlist order with the IV its line names. It treats the segments as one
 * joined stream: a single set of continuity counters and the last video DTS and audio PTS carry
 * over from one segment to the next, so a break at a segment boundary counts like any other.
 * expectOneStream turns one walk into test expectations.
 */
#include "internal/transcode/testing/stream_walk.h"

#include <optional>

#include <gtest/gtest.h>

#include "internal/platform/base/file_io.h"
#include "internal/transcode/playlist.h"
#include "internal/transcode/segment_cipher.h"
#include "internal/transcode/ts_packets.h"

namespace tavo::test {

using transcode::kTicksPerSecond;

StreamWalk walkRendition(const std::string& folder, std::string_view key) {
  StreamWalk walk;
  auto playlist = readFile(folder + "/index.m3u8");
  if (!playlist) {
    walk.Failure = playlist.error().message();
    return walk;
  }
  for (auto line : transcode::playlistLines(*playlist)) {
    if (line == "#EXT-X-DISCONTINUITY") ++walk.DiscontinuityTags;
    // The prefix is 22 characters long, so the number starts right after the colon.
    if (line.starts_with("#EXT-X-MEDIA-SEQUENCE:"))
      walk.MediaSequence = std::stoll(std::string(line.substr(22)));
  }
  // Shared by every segment, so a counter that does not follow on across a join is counted too.
  transcode::Counters counters;
  // Empty until the first PES of each kind, so that first PES gives no step.
  std::optional<int64_t> video, audio;
  for (const auto& s : transcode::segmentLines(*playlist)) {
    auto data = readFile(folder + "/" + s.Name);
    // A segment line without an IV counts as a failure. When the read itself fails, its error is
    // reported in place of the decrypt error.
    auto clear =
        data && s.IV ? transcode::decryptWithIV(*data, key, *s.IV) : Result<std::string>(Error("没有 IV"));
    if (!data || !clear) {
      walk.Failure = s.Name + ": " + (data ? clear.error().message() : data.error().message());
      return walk;
    }
    ++walk.Segments;
    walk.CounterBreaks += transcode::counterBreaks(*clear, counters);
    for (const auto& pes : transcode::pesStarts(*clear)) {
      if (pes.video()) {
        if (video) {
          const double step = static_cast<double>(pes.DTS - *video) / kTicksPerSecond;
          // An equal time counts as a step back, as does an earlier one.
          if (step <= 0) ++walk.VideoBackSteps;
          if (step > walk.LargestVideoStep) walk.LargestVideoStep = step;
        }
        video = pes.DTS;
      } else if (pes.audio()) {
        if (audio) {
          const double step = static_cast<double>(pes.PTS - *audio) / kTicksPerSecond;
          if (step <= 0) ++walk.AudioBackSteps;
          if (step > walk.LargestAudioStep) walk.LargestAudioStep = step;
        }
        audio = pes.PTS;
      }
    }
  }
  return walk;
}

void expectOneStream(const std::string& folder, std::string_view key, int segments, double fps) {
  const StreamWalk walk = walkRendition(folder, key);
  EXPECT_EQ(walk.Failure, "");
  EXPECT_EQ(walk.Segments, segments);
  EXPECT_EQ(walk.DiscontinuityTags, 0);
  EXPECT_EQ(walk.MediaSequence, 0);
  EXPECT_EQ(walk.CounterBreaks, 0);
  EXPECT_EQ(walk.VideoBackSteps, 0);
  // Less than one and a half frames: at 25 fps the limit is 0.06 s, so 0.04 s steps pass and a
  // dropped frame (0.08 s) fails.
  EXPECT_LT(walk.LargestVideoStep, 1.5 / fps);
  EXPECT_EQ(walk.AudioBackSteps, 0);
  EXPECT_LT(walk.LargestAudioStep, 0.2);
}

}  // namespace tavo::test
