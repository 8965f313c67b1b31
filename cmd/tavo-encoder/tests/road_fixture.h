#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tools/devserver/dev_server.h"

namespace tavo::test {

// A job's road through the built tavo-encoder: a folder of the test's own, a stand-in server on
// loopback that verifies what it receives, with one account, and a clip made by the real ffmpeg.
class RoadFixture : public ::testing::Test {
 protected:
  // A settings reply: auto mode at CRF 28, "veryfast", 96k sound, sprites, no HEVC, segments of
  // `hlsTime` seconds and the ladder `renditions` (a JSON list).
  static std::string settings(int hlsTime, const std::string& renditions);

  // Starts the stand-in under a fresh folder named after `name`, answering `settings` for the
  // transcoding settings, with the account's session `session`; then makes the clip `clipName`
  // from lavfi's testsrc2 of `size` at 25 fps and a tone, `seconds` long, with the output
  // options `codec`.
  void startRoad(const std::string& name, const std::string& session, const std::string& settings,
                 const std::string& clipName, const std::string& size, int seconds,
                 const std::vector<std::string>& codec);
  // Only the folder and the stand-in, for a test that makes clips of its own.
  void startServer(const std::string& name, const std::string& session, const std::string& settings);
  void TearDown() override;

  // The event lines of a run's standard output.
  static std::vector<nlohmann::json> events(const std::string& out);

  std::string clip() const { return clip_; }
  std::string work() const { return root_ / "work"; }
  std::string root() const { return root_; }
  std::string apiURL() const { return server_->apiURL(); }
  // Files put in media() are served under storageURL() + "/media/", as links to download.
  std::string storageURL() const { return server_->storageURL(); }
  std::string media() const { return root_ / "media"; }
  devserver::DevState& state() { return server_->state(); }

 private:
  std::filesystem::path root_;
  std::string clip_;
  std::unique_ptr<devserver::DevServer> server_;
};

}  // namespace tavo::test
