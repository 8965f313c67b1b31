#include "cmd/tavo-encoder/tests/road_fixture.h"

#include <unistd.h>

#include "cmd/tavo-encoder/tests/spawn.h"
#include "internal/platform/process/run.h"
#include "internal/platform/process/testing/media_tools.h"

namespace tavo::test {

namespace fs = std::filesystem;

// The renditions text is spliced in unchanged, so it must already be a JSON array; a malformed one
// makes the parse in startServer throw.
std::string RoadFixture::settings(int hlsTime, const std::string& renditions) {
  return R"({"version": "devserver",
      "transcode": {"mode": "auto", "compress_level": "balanced", "crf": 28, "preset": "veryfast",
                    "hls_time": )" +
         std::to_string(hlsTime) + R"(, "audio_bitrate": "96k", "hevc": false, "thumbs": true,
                    "renditions": )" +
         renditions + "}}";
}

void RoadFixture::startServer(const std::string& name, const std::string& session,
                              const std::string& settings) {
  // The pid suffix keeps parallel test processes apart, and removing first clears anything left
  // under the same name.
  root_ = fs::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
  fs::remove_all(root_);
  fs::create_directories(root_ / "work");
  fs::create_directories(root_ / "media");
  devserver::DevConfig c;
  c.MediaDir = root_ / "media";
  c.Accounts = {{"dev", session, "", {"video.media"}, ""}};
  c.Verify = true;
  c.FFmpeg = kFFmpegPath;
  c.StorageDir = root_ / "storage";
  c.Settings = nlohmann::ordered_json::parse(settings);
  ASSERT_FALSE(devserver::checkDevConfig(c));
  server_ = std::make_unique<devserver::DevServer>(std::move(c));
  ASSERT_FALSE(server_->start());
}

void RoadFixture::startRoad(const std::string& name, const std::string& session, const std::string& settings,
                            const std::string& clipName, const std::string& size, int seconds,
                            const std::vector<std::string>& codec) {
  startServer(name, session, settings);
  // A failed ASSERT in startServer only returns from startServer, so this check is what stops the
  // clip from being made against a server that never started.
  if (::testing::Test::HasFatalFailure()) return;
  clip_ = root_ / clipName;
  const std::string length = std::to_string(seconds);
  process::Command make{
      kFFmpegPath,
      {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25:duration=" + length,
       "-f", "lavfi", "-i", "sine=frequency=440:duration=" + length}};
  // The codec arguments go after both lavfi inputs and before the output path. For 6 seconds at
  // 480x270, the inputs are testsrc2 at 25 fps and a 440 Hz sine, both 6 seconds long.
  make.args.insert(make.args.end(), codec.begin(), codec.end());
  make.args.push_back(clip_);
  auto made = process::run(Context::background(), make);
  ASSERT_TRUE(made.ok() && made->status.success());
}

std::vector<nlohmann::json> RoadFixture::events(const std::string& out) {
  std::vector<nlohmann::json> all;
  for (const auto& line : lines(out)) all.push_back(nlohmann::json::parse(line));
  return all;
}

void RoadFixture::TearDown() {
  // The server is destroyed before its media and storage folders under root_ are deleted; root_
  // stays empty when startServer never ran.
  server_.reset();
  if (!root_.empty()) fs::remove_all(root_);
}

}  // namespace tavo::test
