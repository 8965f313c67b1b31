/*
 * Runs cancellable scopes: each Context ends when its stop_source is stopped, with an atomic
 * reason recording why. A child registers a stop callback on its parent, so ending a parent
 * reaches every descendant but never the reverse. A deadline either ends a context at once or is
 * queued on one shared timer thread that holds only weak pointers.
 */
#include "internal/platform/base/context.h"

#include <map>
#include <thread>

namespace tavo {

// One process-wide thread that ends contexts whose deadline passed.
class DeadlineTimer {
 public:
  static DeadlineTimer& instance() {
    static DeadlineTimer timer;
    return timer;
  }

  void add(Context::Clock::time_point when, std::weak_ptr<Context> ctx) {
    std::lock_guard lock(mu_);
    pending_.emplace(when, std::move(ctx));
    cv_.notify_all();
  }

 private:
  // thread_ is declared last, so it starts after the mutex, condition variable and map exist and
  // is joined before they are destroyed.
  DeadlineTimer() : thread_([this](std::stop_token stop) { loop(stop); }) {}

  void loop(std::stop_token stop) {
    std::unique_lock lock(mu_);
    while (!stop.stop_requested()) {
      if (pending_.empty()) {
        cv_.wait(lock, stop, [&] { return !pending_.empty(); });
        continue;
      }
      auto first = pending_.begin();
      if (Context::Clock::now() < first->first) {
        auto when = first->first;
        // Wakes early when a sooner deadline is added in front of this one.
        cv_.wait_until(lock, stop, when, [&] { return pending_.begin()->first < when; });
        continue;
      }
      auto ctx = first->second.lock();
      pending_.erase(first);
      if (ctx) {
        // The lock is released around end() because its stop callbacks run on this thread and may
        // call add(), which takes mu_.
        lock.unlock();
        ctx->end(Context::kDeadline);
        lock.lock();
      }
    }
  }

  std::mutex mu_;
  std::condition_variable_any cv_;
  std::multimap<Context::Clock::time_point, std::weak_ptr<Context>> pending_;
  std::jthread thread_;
};

Context::Context(Ptr parent) : parent_(std::move(parent)) {
  if (parent_) deadline_ = parent_->deadline_;
}

Context::~Context() {
  parent_link_.reset();
}

Context::Ptr Context::background() {
  return Ptr(new Context(nullptr));
}

Context::Ptr Context::withCancel(const Ptr& parent) {
  Ptr ctx(new Context(parent));
  if (parent) {
    std::weak_ptr<Context> weak = ctx;
    // The parent keeps the child only weakly, and the raw parent pointer stays valid because the
    // child holds parent_. The parent's reason is stored before its stop is requested, so the
    // child reports the same reason.
    ctx->parent_link_ = parent->onDone([weak, parent = parent.get()] {
      if (auto c = weak.lock()) c->end(parent->deadlineExceeded() ? kDeadline : kCancelled);
    });
  }
  return ctx;
}

Context::Ptr Context::withDeadline(const Ptr& parent, Clock::time_point deadline) {
  Ptr ctx = withCancel(parent);
  // A deadline can only move earlier. Under a parent due in 1s, a 1h timeout keeps 1s and adds no
  // timer, because the parent's end reaches the child anyway.
  if (!ctx->deadline_ || deadline < *ctx->deadline_) {
    ctx->deadline_ = deadline;
    if (deadline <= Clock::now())
      ctx->end(kDeadline);
    else
      DeadlineTimer::instance().add(deadline, ctx);
  }
  return ctx;
}

Context::Ptr Context::withTimeout(const Ptr& parent, Clock::duration timeout) {
  return withDeadline(parent, Clock::now() + timeout);
}

void Context::cancel() {
  end(kCancelled);
}

void Context::end(Reason why) {
  int expected = kNone;
  // Only the first end counts, so a second cancel or a later deadline changes neither the reason
  // nor the stop.
  if (reason_.compare_exchange_strong(expected, why)) source_.request_stop();
}

bool Context::deadlineExceeded() const {
  return reason_.load() == kDeadline;
}

Error Context::err() const {
  switch (reason_.load()) {
    case kCancelled:
      return Error::typed("操作已取消", Cancelled{});
    case kDeadline:
      return Error::typed("操作超时", DeadlineExceeded{});
    default:
      return {};
  }
}

bool Context::sleepFor(Clock::duration d) const {
  std::mutex mu;
  std::condition_variable_any cv;
  std::unique_lock lock(mu);
  // The predicate is never true, so this returns only when d has passed or the token is stopped.
  cv.wait_for(lock, token(), d, [] { return false; });
  return !done();
}

Context::DoneCallback Context::onDone(std::function<void()> fn) const {
  return std::make_unique<std::stop_callback<std::function<void()>>>(token(), std::move(fn));
}

}  // namespace tavo
