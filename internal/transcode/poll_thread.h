#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tavo::transcode {

// Calls `tick` on a thread of its own every `period` until destroyed; the destructor stops and
// joins the thread, so a tick never outlives its owner.
class PollThread {
 public:
  PollThread(std::chrono::milliseconds period, std::function<void()> tick);
  ~PollThread();
  PollThread(const PollThread&) = delete;
  PollThread& operator=(const PollThread&) = delete;

 private:
  void loop(std::stop_token stop);

  std::chrono::milliseconds period_;
  std::function<void()> tick_;
  std::mutex mu_;
  std::condition_variable_any wake_;
  std::jthread thread_;
};

}  // namespace tavo::transcode
