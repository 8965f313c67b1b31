#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavo::test {

// What a player meets playing one encrypted TS rendition from its first segment to its last,
// read as one stream the way an HLS reader joins segments without a discontinuity.
struct StreamWalk {
  std::string Failure;  // a segment that could not be read or decrypted; empty when all were
  int Segments = 0;
  int DiscontinuityTags = 0;
  int64_t MediaSequence = -1;   // -1 without the tag
  int CounterBreaks = 0;        // packets whose continuity counter does not follow their PID's last
  int VideoBackSteps = 0;       // video decode times that do not rise
  int AudioBackSteps = 0;       // audio times that do not rise
  double LargestVideoStep = 0;  // seconds between successive video decode times
  double LargestAudioStep = 0;  // seconds between successive audio times
};

// Walks the rendition in `folder` (its index.m3u8 and segments) with the 16-byte content key.
StreamWalk walkRendition(const std::string& folder, std::string_view key);

// Fails the running test unless the rendition plays as one stream of `segments` segments: one
// playlist from sequence 0 without a discontinuity, counters that run on, a video clock that
// moves one frame of `fps` at a time, and sound without a step back or a hole a player would
// hear as a stop (the continued sound starts with its encoder's own delay: a few frames at most).
void expectOneStream(const std::string& folder, std::string_view key, int segments, double fps);

}  // namespace tavo::test
