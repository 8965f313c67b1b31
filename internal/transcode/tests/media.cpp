/*
 * Provides the shared fixtures for the transcode tests. Scratch owns a temporary folder, and
 * makeClip and ffmpeg create media in it with the ffmpeg found on the search path. smallSettings
 * gives fast, tiny encode settings. countFrames and servePlaylist check results: servePlaylist
 * writes the decoded key and a variant's playlist beside its segments so that countFrames can
 * decode them.
 */
#include "internal/transcode/tests/media.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "internal/platform/process/find_executable.h"
#include "internal/platform/process/run.h"
#include "internal/transcode/content_key.h"

namespace tavo::test {

Scratch::Scratch(const std::string& namePart) {
  std::string tmpl =
      (std::filesystem::temp_directory_path() / ("tavo-transcode-" + namePart + "XXXXXX")).string();
  // mkdtemp replaces the trailing XXXXXX in place, so path_ receives the created folder's name. On
  // failure the test is marked failed and path_ keeps the unreplaced template.
  if (::mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp";
  path_ = tmpl;
}

Scratch::~Scratch() {
  std::error_code ec;
  // The error_code overload keeps cleanup from throwing in the destructor. A folder that cannot be
  // removed is left behind.
  std::filesystem::remove_all(path_, ec);
}

void ffmpeg(const std::vector<std::string>& args) {
  process::Command cmd;
  cmd.program = process::findExecutable("ffmpeg");
  cmd.args = {"-v", "error", "-y", "-nostdin"};
  cmd.args.insert(cmd.args.end(), args.begin(), args.end());
  auto out = process::run(nullptr, cmd);
  ASSERT_TRUE(out.ok()) << out.error().message();
  // ASSERT here returns only from this helper. Callers keep running after a failed ffmpeg run,
  // although the test is already marked failed.
  ASSERT_TRUE(out->status.success()) << out->errorTail;
}

void makeClip(const std::string& path, int width, int height, double seconds, bool audio,
              const std::vector<std::string>& extra) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string len = std::to_string(seconds);
  // The video is always 25 fps test pattern. The length is passed as std::to_string's six-decimal
  // text.
  std::vector<std::string> args{"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25:duration=" + len};
  if (audio)
    args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:duration=" + len, "-c:a", "aac"});
  // The extra arguments come after both inputs, so they act as output options for path.
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(path);
  ffmpeg(args);
}

int countFrames(const std::string& playlist) {
  process::Command cmd;
  cmd.program = process::findExecutable("ffmpeg");
  cmd.args = {"-v",  "error", "-nostdin", "-allowed_extensions", "ALL",    "-i", playlist, "-map",
              "0:v", "-f",    "null",     "-progress",           "pipe:1", "-"};
  int frames = 0;
  cmd.onLine = [&](std::string_view line) {
    // Each progress block overwrites the count, so the last frame= value reported is what is
    // returned.
    if (line.substr(0, 6) == "frame=") frames = std::stoi(std::string(line.substr(6)));
  };
  auto out = process::run(nullptr, cmd);
  // -1 marks a run that failed to start or exited with an error, so it cannot be mistaken for zero
  // frames.
  if (!out.ok() || !out->status.success()) return -1;
  return frames;
}

std::string servePlaylist(const transcode::EncodeResult& r, const std::string& name) {
  const std::string dir = r.Dir + "/" + name;
  auto key = transcode::hexDecode(r.KeyHex);
  EXPECT_TRUE(key.ok()) << r.KeyHex;
  // The key is written as raw bytes decoded from hex, and as an empty file if decoding fails.
  writeText(dir + "/key", key.ok() ? *key : std::string());
  for (const auto& v : r.Variants)
    if (v.Name == name) writeText(dir + "/served.m3u8", v.M3U8);
  return dir + "/served.m3u8";
}

config::Transcode smallSettings() {
  config::Transcode t;
  t.FFmpeg = process::findExecutable("ffmpeg");
  t.FFprobe = process::findExecutable("ffprobe");
  t.Mode = "encode";
  // A high CRF, the ultrafast preset, 1 s segments and two rungs of 180 and 120 lines keep encodes
  // in tests short.
  t.CRF = 30;
  t.Preset = "ultrafast";
  t.HLSTime = 1;
  t.AudioBitrate = "64k";
  config::Rendition top;
  top.Name = "180p";
  top.Height = 180;
  top.Bitrate = "400k";
  config::Rendition low;
  low.Name = "120p";
  low.Height = 120;
  low.Bitrate = "200k";
  t.Renditions = {top, low};
  return t;
}

std::string readText(const std::string& path) {
  // Binary mode keeps bytes such as CR and NUL unchanged. A missing file gives an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeText(const std::string& path, const std::string& text) {
  // The file is truncated, so it holds exactly the given text afterwards.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace tavo::test
