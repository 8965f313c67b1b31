#pragma once

#include <functional>
#include <thread>

namespace tavo::cmd {

// Takes SIGINT, SIGTERM and SIGHUP on one thread of its own and hands each to a callback.
// blockSignals() must run before the process starts any other thread.
class SignalWatch {
 public:
  explicit SignalWatch(std::function<void(int)> onSignal);
  ~SignalWatch();

  // Blocks the three signals and the parent watch's in the calling thread (and so in every
  // thread started later) and ignores SIGPIPE, so a write to a closed pipe fails instead of
  // ending the process.
  static void blockSignals();

 private:
  std::jthread thread_;
};

}  // namespace tavo::cmd
