/*
 * Polls a playlist file every 250 ms on its own thread and reports the seconds it lists.
 */
#include "internal/transcode/playlist_watch.h"

#include <fstream>
#include <sstream>

#include "internal/transcode/playlist.h"

namespace tavo::transcode {

PlaylistWatch::PlaylistWatch(std::string playlist, std::function<void(double)> onSeconds)
    : playlist_(std::move(playlist)),
      on_seconds_(std::move(onSeconds)),
      poll_(std::chrono::milliseconds(250), [this] { read(); }) {}

void PlaylistWatch::read() {
  std::ifstream in(playlist_, std::ios::binary);
  // An unreadable file skips this tick.
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  on_seconds_(playlistSeconds(text.str()));
}

}  // namespace tavo::transcode
