#pragma once

#include <optional>
#include <string>

namespace tavo::test {

// What a player meets in a file or a playlist (with the segments and key beside it), decoded
// whole by the ffmpeg on PATH.
struct PlayedStreams {
  int Frames = 0;          // video frames decoded
  double VideoStart = -1;  // first video frame's time, seconds; -1 without one
  double AudioStart = -1;  // first sound's time; -1 without sound
  double End = 0;          // where the last frame or sound ends
  double VideoEnd = 0;     // where the last frame ends
  double AudioEnd = 0;     // where the sound ends; 0 without sound
  int Interlaced = 0;      // frames idet finds combed (top or bottom field first)
  int Judged = 0;          // frames idet judged
};

// Nothing when ffmpeg or ffprobe fails. idet judges the frames from `idetFrom` seconds after
// the start on (a part of a recording that is interlaced).
std::optional<PlayedStreams> playedStreams(const std::string& path, double idetFrom = 0);

}  // namespace tavo::test
