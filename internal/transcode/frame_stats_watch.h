#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "internal/transcode/poll_thread.h"

namespace tavo::transcode {

// The encoded time of one line of ffmpeg's -vstats_file ("out= 0 st= 0 frame= 12 ... time= 0.480
// ..."), when the line is of one of the first `outputs` output files.
std::optional<double> frameStatsSeconds(std::string_view line, std::size_t outputs);

// Follows the frame statistics file of an ffmpeg run ten times a second and reports the
// seconds encoded so far. ffmpeg writes a line for every encoded frame from the start, while
// its -progress blocks wait until every output has begun, the sprite sheets included.
class FrameStatsWatch {
 public:
  FrameStatsWatch(std::string file, std::size_t outputs, std::function<void(double seconds)> onSeconds);

 private:
  void readNew();

  std::string file_;
  std::size_t outputs_;
  std::function<void(double)> on_seconds_;
  long long offset_ = 0;  // read so far; touched by the poll thread only
  std::string partial_;   // a line not yet complete
  PollThread poll_;       // last: stops before the fields it reads go
};

}  // namespace tavo::transcode
