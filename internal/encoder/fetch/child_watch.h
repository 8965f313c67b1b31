#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "internal/platform/base/context.h"
#include "internal/platform/base/error.h"

namespace tavo::encoder {

// Runs beside an outside program of a fetch, whose own output may say nothing for ever (a stream
// that stops, a download that trickles, a body that fills the disk): `check` runs every tick on a
// thread of its own, and the first error it returns stops the program and is the reason kept.
class ChildWatch {
 public:
  using Check = std::function<Error()>;

  ChildWatch(const Context::Ptr& ctx, std::chrono::milliseconds tick, Check check);
  ~ChildWatch() { static_cast<void>(stop()); }
  ChildWatch(const ChildWatch&) = delete;
  ChildWatch& operator=(const ChildWatch&) = delete;

  // The program runs under this context; the watch cancels it.
  const Context::Ptr& context() const { return running_; }
  // Ends the watch once the program has ended: the error that stopped it, or none.
  Error stop();

  // A tick short enough to see a stall of `window` in time, and a disk filling at network speed:
  // an eighth of the window, 10 ms to 100 ms.
  static std::chrono::milliseconds tickFor(std::chrono::milliseconds window);

 private:
  Context::Ptr running_;
  Error reason_;  // written by the watch thread until it is joined
  std::jthread thread_;
};

}  // namespace tavo::encoder
