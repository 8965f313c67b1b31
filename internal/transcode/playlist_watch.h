#pragma once

#include <functional>
#include <string>

#include "internal/transcode/poll_thread.h"

namespace tavo::transcode {

// Reads a growing playlist a few times a second and reports the seconds it lists. ffmpeg
// writes no progress block until the sprite output has its first sheet, while the playlists
// grow from the start.
class PlaylistWatch {
 public:
  PlaylistWatch(std::string playlist, std::function<void(double seconds)> onSeconds);

 private:
  void read();

  std::string playlist_;
  std::function<void(double)> on_seconds_;
  PollThread poll_;  // last: stops before the fields it reads go
};

}  // namespace tavo::transcode
