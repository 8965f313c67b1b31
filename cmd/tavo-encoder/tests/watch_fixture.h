#pragma once

// The built tavo-encoder's `watch` against the stand-in server on loopback, with a watched folder
// and a work folder of its own.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cmd/tavo-encoder/tests/spawn.h"
#include "internal/encoder/testing/exchanges.h"
#include "internal/platform/process/testing/media_tools.h"
#include "tools/devserver/dev_server.h"

namespace tavo::test {

class WatchFixture : public ::testing::Test {
 protected:
  using Json = nlohmann::json;
  static constexpr const char* kSession = "watch-session-5d1e";
  static constexpr const char* kDevice = "bindevice0001";

  void SetUp() override {
    root_ = std::filesystem::path(::testing::TempDir()) / ("watch-agent-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(folder());
    std::filesystem::create_directories(work());
    devserver::DevConfig c;
    c.Accounts = {{"dev", kSession, "", {"video.media"}, ""}};
    c.Verify = false;
    configure(c);
    ASSERT_FALSE(devserver::checkDevConfig(c));
    server_ = std::make_unique<devserver::DevServer>(std::move(c));
    ASSERT_FALSE(server_->start());
  }
  void TearDown() override {
    server_.reset();
    std::filesystem::remove_all(root_);
  }
  // Changes the stand-in's settings before it starts.
  virtual void configure(devserver::DevConfig&) {}

  std::string root() const { return root_; }
  std::string folder() const { return root_ / "watched"; }
  std::string work() const { return root_ / "work"; }
  devserver::DevState& state() { return server_->state(); }

  // `launcher` goes before the program (a shell that sets a limit, say); `extra` after its flags.
  Child startWatch(const std::string& ffmpeg = kFFmpegPath, std::vector<std::string> launcher = {},
                   const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = std::move(launcher);
    for (std::string a :
         {std::string(TAVO_ENCODER_BIN), std::string("watch"), std::string("-server"), server_->apiURL(),
          std::string("-id"), std::string(kDevice), std::string("-name"), std::string("构建机"),
          std::string("-folder"), folder(), std::string("-work"), work(), std::string("-ffmpeg"), ffmpeg,
          std::string("-ffprobe"), std::string(kFFprobePath)})
      argv.push_back(std::move(a));
    argv.insert(argv.end(), extra.begin(), extra.end());
    return start(argv, {{"TAVO_SESSION", kSession}});
  }

  // Reads lines until one matches; every line read is kept.
  bool readUntil(const Child& c, const std::function<bool(const Json&)>& match) {
    for (std::string line; !(line = readLine(c.out)).empty();) {
      seen_.push_back(Json::parse(line));
      if (match(seen_.back())) return true;
    }
    return false;
  }

  // SIGTERM, then every line up to the end, kept; the exit code. Returns once the stand-in has
  // answered all the agent had sent, so what it counts from then on is final.
  int stop(Child& c) {
    ::kill(c.pid, SIGTERM);
    for (const auto& line : lines(readAll(c.out))) seen_.push_back(Json::parse(line));
    ::close(c.out);
    ::close(c.err);
    const int code = waitExit(c.pid);
    EXPECT_TRUE(exchangesEnded(state()));
    return code;
  }

  // The kept rtask lines of one task.
  std::vector<Json> taskLines(const std::string& id) const {
    std::vector<Json> out;
    for (const Json& e : seen_)
      if (e["event"] == "rtask" && e["id"] == id) out.push_back(e);
    return out;
  }

  std::vector<Json> seen_;

 private:
  std::filesystem::path root_;
  std::unique_ptr<devserver::DevServer> server_;
};

}  // namespace tavo::test
