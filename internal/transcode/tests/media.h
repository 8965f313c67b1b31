#pragma once

#include <string>
#include <vector>

#include "internal/config/transcode.h"
#include "internal/transcode/encode.h"
#include "internal/transcode/testing/open_watch.h"

namespace tavo::test {

// A fresh folder removed with everything in it at the end of the test.
class Scratch {
 public:
  explicit Scratch(const std::string& namePart = "");
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs ffmpeg with `args` (after "-v error -y") and fails the test when it fails.
void ffmpeg(const std::vector<std::string>& args);

// A test clip from lavfi: testsrc2 of the size and length, with a sine tone unless silent.
void makeClip(const std::string& path, int width, int height, double seconds, bool audio = true,
              const std::vector<std::string>& extra = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                                       "yuv420p"});

// Video frames that ffmpeg's own HLS reader decodes from a playlist; -1 when ffmpeg fails.
int countFrames(const std::string& playlist);

// Writes the content key and the playlist the server hands out beside the rendition `name` of a
// package, as a player fetches them ("key", "served.m3u8"); returns the playlist's path.
std::string servePlaylist(const transcode::EncodeResult& r, const std::string& name);

// Small settings for tests: ffmpeg and ffprobe from PATH, one-second segments.
config::Transcode smallSettings();

std::string readText(const std::string& path);
void writeText(const std::string& path, const std::string& text);

}  // namespace tavo::test
