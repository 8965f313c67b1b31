#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "internal/platform/base/error.h"

namespace tavo {

// A cancellable scope of work with an optional deadline; a child ends when its parent ends.
// Built on std::stop_source so waits can use condition_variable_any with token().
class Context {
 public:
  using Ptr = std::shared_ptr<Context>;
  using Clock = std::chrono::steady_clock;
  using DoneCallback = std::unique_ptr<std::stop_callback<std::function<void()>>>;

  // A context that never ends on its own (it can still be cancelled).
  static Ptr background();
  static Ptr withCancel(const Ptr& parent);
  static Ptr withDeadline(const Ptr& parent, Clock::time_point deadline);
  static Ptr withTimeout(const Ptr& parent, Clock::duration timeout);

  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  void cancel();
  bool done() const { return source_.stop_requested(); }
  // Empty while running; otherwise an error carrying Cancelled or DeadlineExceeded.
  Error err() const;
  bool deadlineExceeded() const;
  std::optional<Clock::time_point> deadline() const { return deadline_; }
  std::stop_token token() const { return source_.get_token(); }

  // Sleeps for `d` unless the context ends first; false when it has ended.
  bool sleepFor(Clock::duration d) const;

  // Runs fn once when the context ends (at once, on this thread, if it has already).
  // Destroying the handle unregisters it and waits for a call in progress.
  DoneCallback onDone(std::function<void()> fn) const;

  // Waits on cv until pred holds or the context ends; returns pred().
  template <class Pred>
  bool wait(std::unique_lock<std::mutex>& lock, std::condition_variable_any& cv, Pred pred) const {
    return cv.wait(lock, token(), std::move(pred));
  }

 private:
  enum Reason { kNone = 0, kCancelled = 1, kDeadline = 2 };
  explicit Context(Ptr parent);
  void end(Reason why);

  Ptr parent_;
  std::stop_source source_;
  std::atomic<int> reason_{kNone};
  std::optional<Clock::time_point> deadline_;
  DoneCallback parent_link_;

  friend class DeadlineTimer;
};

}  // namespace tavo
