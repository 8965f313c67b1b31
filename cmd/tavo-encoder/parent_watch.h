#pragma once

#include <thread>

#include "internal/platform/base/context.h"

namespace tavo::cmd {

// Cancels a context when the process's parent goes away (checked every second).
// A process whose parent is already the first process is not watched.
class ParentWatch {
 public:
  explicit ParentWatch(Context::Ptr ctx);

 private:
  std::jthread thread_;
};

}  // namespace tavo::cmd
