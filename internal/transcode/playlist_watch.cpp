#include "internal/transcode/playlist_watch.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include "internal/transcode/playlist.h"

namespace tavo::transcode {

PlaylistWatch::PlaylistWatch(std::string playlist, std::function<void(double)> onSeconds)
    : playlist_(std::move(playlist)), onSeconds_(std::move(onSeconds)) {
  thread_ = std::jthread([this](std::stop_token stop) { loop(stop); });
}

PlaylistWatch::~PlaylistWatch() {
  thread_.request_stop();
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PlaylistWatch::loop(std::stop_token stop) {
  std::unique_lock lock(mu_);
  while (!stop.stop_requested()) {
    wake_.wait_for(lock, stop, std::chrono::milliseconds(250), [] { return false; });
    if (stop.stop_requested()) break;
    std::ifstream in(playlist_, std::ios::binary);
    if (!in) continue;
    std::ostringstream text;
    text << in.rdbuf();
    lock.unlock();
    onSeconds_(playlistSeconds(text.str()));
    lock.lock();
  }
}

}  // namespace tavo::transcode
