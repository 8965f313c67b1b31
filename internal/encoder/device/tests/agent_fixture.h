#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "internal/encoder/device/watch.h"
#include "internal/encoder/testing/clip.h"
#include "internal/encoder/testing/dev_fixture.h"
#include "internal/encoder/testing/event_log.h"
#include "internal/encoder/testing/exchanges.h"
#include "internal/platform/process/testing/media_tools.h"

namespace tavo::test {

inline void writeFile(const std::string& path, std::size_t size) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << std::string(size, 'v');
}

// Sets a file's modification time to `unixSeconds`.
inline void setMTime(const std::string& path, int64_t unixSeconds) {
  struct timespec times[2] = {{unixSeconds, 0}, {unixSeconds, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Waits until `pred` holds or `limit` passes; returns pred().
template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return pred();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Waits short enough for tests: the heartbeat every few hundred milliseconds.
inline encoder::WatchTimings quickTimings() {
  using ms = std::chrono::milliseconds;
  encoder::WatchTimings t;
  t.beatGap = ms(50);
  t.idleInterval = ms(300);
  t.busyInterval = ms(100);
  t.failureUnit = ms(100);
  t.listKeptFor = ms(1000);
  t.pollErrorPause = ms(200);
  t.pollPendingPause = ms(100);
  t.scanWait = ms(2000);
  t.sourceRetryWait = ms(50);
  t.sourceProgressGap = ms(1000);
  t.sourceStall = ms(300);
  t.taskProgressGap = ms(1000);
  return t;
}

// The stand-in server, a watched folder, a work folder, and the agent running on a thread with
// every line it makes collected (with the time it came).
class AgentFixture : public DevFixture {
 protected:
  void TearDown() override { stopAgent(); }

  encoder::WatchOptions options() {
    encoder::WatchOptions w;
    w.Base.Server = client_.Server;
    w.Base.Session = kSession;
    w.Base.WorkDir = work_.path();
    w.Base.FFmpeg = kFFmpegPath;
    w.Base.FFprobe = kFFprobePath;
    w.Base.Workers = 2;
    w.ID = kDevice;
    w.Name = "测试电脑";
    w.Folder = folder_.path();
    encoder::Emit record = lines_.sink();
    w.Log = [record](const std::string& m) { record({{"event", "log"}, {"msg", m}}); };
    w.OnTask = [record](const encoder::Event& e) { record(e); };
    w.OnBeat = [this, record](bool ok, const std::string& m) {
      {
        std::lock_guard lock(beat_mu_);
        beat_times_.push_back(std::chrono::steady_clock::now());
      }
      record({{"event", "beat"}, {"ok", ok}, {"msg", m}});
    };
    return w;
  }

  void startAgent(encoder::WatchOptions w, encoder::WatchTimings t = quickTimings()) {
    ctx_ = Context::withCancel(Context::background());
    {
      std::lock_guard lock(beat_mu_);
      ended_ = false;
      result_ = Error();
      beat_times_.clear();
    }
    agent_ = std::thread([this, w = std::move(w), t] {
      Error e = encoder::Watch(ctx_, w, t);
      std::lock_guard lock(beat_mu_);
      result_ = e;
      ended_ = true;
    });
  }
  void startAgent() { startAgent(options()); }

  // Cancels the agent and waits for Watch to return and for the stand-in to answer all the agent
  // had sent, so what the test counts from then on is final.
  void stopAgent() {
    if (ctx_) ctx_->cancel();
    if (!agent_.joinable()) return;
    agent_.join();
    EXPECT_TRUE(exchangesEnded(state()));
  }
  bool ended() {
    std::lock_guard lock(beat_mu_);
    return ended_;
  }
  Error result() {
    std::lock_guard lock(beat_mu_);
    return result_;
  }
  std::vector<std::chrono::steady_clock::time_point> beatTimes() {
    std::lock_guard lock(beat_mu_);
    return beat_times_;
  }

  // Queues a task for this device through the stand-in's control side.
  void queue(nlohmann::ordered_json task) { state().devices.queueTask(kDevice, std::move(task)); }

  // The rtask lines of one task, in order.
  std::vector<encoder::Event> taskLines(const std::string& id) const {
    std::vector<encoder::Event> out;
    for (const encoder::Event& e : lines_.named("rtask"))
      if (e.value("id", "") == id) out.push_back(e);
    return out;
  }
  std::vector<std::string> states(const std::string& id) const {
    std::vector<std::string> out;
    for (const encoder::Event& e : taskLines(id)) out.push_back(e.value("state", ""));
    return out;
  }
  bool finished(const std::string& id) const {
    auto s = states(id);
    return !s.empty() && (s.back() == "done" || s.back() == "failed" || s.back() == "paused");
  }

  static constexpr const char* kDevice = "devtest0123456789";
  TempDir folder_;
  TempDir work_;
  EventLog lines_;

 private:
  Context::Ptr ctx_;
  std::thread agent_;
  std::mutex beat_mu_;
  std::vector<std::chrono::steady_clock::time_point> beat_times_;
  Error result_;
  bool ended_ = false;
};

}  // namespace tavo::test
