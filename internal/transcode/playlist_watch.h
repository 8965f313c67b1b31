#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tavo::transcode {

// Reads a growing playlist a few times a second and reports the seconds it lists. ffmpeg
// writes no progress block until the sprite output has its first sheet, while the playlists
// grow from the start.
class PlaylistWatch {
 public:
  PlaylistWatch(std::string playlist, std::function<void(double seconds)> onSeconds);
  ~PlaylistWatch();  // stops and joins the watcher
  PlaylistWatch(const PlaylistWatch&) = delete;
  PlaylistWatch& operator=(const PlaylistWatch&) = delete;

 private:
  void loop(std::stop_token stop);

  std::string playlist_;
  std::function<void(double)> onSeconds_;
  std::mutex mu_;
  std::condition_variable_any wake_;
  std::jthread thread_;
};

}  // namespace tavo::transcode
