#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "internal/platform/base/context.h"

namespace tavo::encoder {

// A first-in first-out queue with a fixed capacity, shared by producer and consumer threads.
template <class T>
class BoundedQueue {
 public:
  explicit BoundedQueue(std::size_t capacity) : capacity_(capacity) {}

  // Adds the item unless the queue is full; `admitted` runs first, under the queue's lock, so
  // whatever it announces comes before the consumer can see the item.
  template <class Before>
  bool tryPush(T item, Before admitted) {
    {
      std::lock_guard lock(mu_);
      if (items_.size() >= capacity_) return false;
      admitted();
      items_.push_back(std::move(item));
    }
    cv_.notify_one();
    return true;
  }
  bool tryPush(T item) {
    return tryPush(std::move(item), [] {});
  }

  // The next item, waiting for one; nothing once ctx has ended.
  std::optional<T> pop(const Context& ctx) {
    std::unique_lock lock(mu_);
    if (!ctx.wait(lock, cv_, [this] { return !items_.empty(); }) || ctx.done()) return std::nullopt;
    T item = std::move(items_.front());
    items_.pop_front();
    return item;
  }

  // The same, waiting at most `d`; nothing after the wait or once ctx has ended.
  template <class Duration>
  std::optional<T> popFor(const Context& ctx, Duration d) {
    std::unique_lock lock(mu_);
    if (!cv_.wait_for(lock, ctx.token(), d, [this] { return !items_.empty(); }) || ctx.done())
      return std::nullopt;
    T item = std::move(items_.front());
    items_.pop_front();
    return item;
  }

  std::size_t size() const {
    std::lock_guard lock(mu_);
    return items_.size();
  }

 private:
  const std::size_t capacity_;
  mutable std::mutex mu_;
  std::condition_variable_any cv_;
  std::deque<T> items_;
};

}  // namespace tavo::encoder
