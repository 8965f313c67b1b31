#pragma once

#include <csignal>
#include <thread>

#include "internal/platform/base/context.h"

namespace tavo::cmd {

// Cancels a context when the process's parent goes away: at once, as the kernel sends
// kParentGoneSignal when the parent ends, and by a check every second besides. A process whose
// parent is already the first process is not watched.
class ParentWatch {
 public:
  // Must be blocked in every thread (SignalWatch::blockSignals does it) before a watch starts.
  static constexpr int kParentGoneSignal = SIGUSR2;

  explicit ParentWatch(Context::Ptr ctx);
  ~ParentWatch();
  ParentWatch(const ParentWatch&) = delete;
  ParentWatch& operator=(const ParentWatch&) = delete;

 private:
  std::jthread thread_;
};

}  // namespace tavo::cmd
