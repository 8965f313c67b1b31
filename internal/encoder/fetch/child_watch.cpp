/*
 * Runs a check on its own thread at a fixed tick beside a child program. The first error it
 * returns is kept, and it cancels the context the program runs under.
 */
#include "internal/encoder/fetch/child_watch.h"

#include <algorithm>

namespace tavo::encoder {

using namespace std::chrono_literals;

ChildWatch::ChildWatch(const Context::Ptr& ctx, std::chrono::milliseconds tick, Check check)
    : running_(Context::withCancel(ctx)) {
  thread_ = std::jthread([this, tick, check = std::move(check)] {
    // sleepFor turns false once running_ is cancelled, by a check, by stop or by the parent, which
    // ends the loop. A failing check therefore stores at most one reason.
    while (running_->sleepFor(tick)) {
      if (Error e = check()) {
        reason_ = e;
        running_->cancel();
      }
    }
  });
}

Error ChildWatch::stop() {
  running_->cancel();
  // The join comes before reason_ is read, so the thread's write is finished and seen.
  if (thread_.joinable()) thread_.join();
  return reason_;
}

// Examples: a 400 ms window gives 50 ms; 40 ms gives 5 ms, raised to 10 ms; 2 s gives 250 ms, cut
// to 100 ms; zero or less gives 100 ms.
std::chrono::milliseconds ChildWatch::tickFor(std::chrono::milliseconds window) {
  if (window.count() <= 0) return 100ms;
  return std::clamp<std::chrono::milliseconds>(window / 8, 10ms, 100ms);
}

}  // namespace tavo::encoder
