/*
 * Runs tick on a jthread each period; the destructor requests a stop and wakes the wait instead of
 * waiting out the period.
 */
#include "internal/transcode/poll_thread.h"

namespace tavo::transcode {

PollThread::PollThread(std::chrono::milliseconds period, std::function<void()> tick)
    : period_(period), tick_(std::move(tick)) {
  thread_ = std::jthread([this](std::stop_token stop) { loop(stop); });
}

PollThread::~PollThread() {
  thread_.request_stop();
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PollThread::loop(std::stop_token stop) {
  std::unique_lock lock(mu_);
  while (!stop.stop_requested()) {
    // With a false predicate, only the timeout or a stop ends the wait.
    wake_.wait_for(lock, stop, period_, [] { return false; });
    if (stop.stop_requested()) break;
    lock.unlock();
    tick_();
    lock.lock();
  }
}

}  // namespace tavo::transcode
