#pragma once

#include <chrono>
#include <string>
#include <utility>

#include "internal/platform/base/context.h"
#include "internal/platform/base/result.h"
#include "internal/platform/base/unique_fd.h"

namespace tavo::encoder {

// An exclusive lock on one job folder, held for the life of the job so that a second process on
// the same job (and the clean-up of other jobs) leaves the folder alone.
class JobLock {
 public:
  // Fails with a Chinese text when another process holds the folder; takes no other action.
  static Result<JobLock> acquire(const std::string& jobDir);
  // The same, but a holder gets up to `wait` to let go first: a run stopped a moment ago may still
  // be pausing. A cancelled ctx ends the wait with its error.
  static Result<JobLock> acquire(const Context::Ptr& ctx, const std::string& jobDir,
                                 std::chrono::milliseconds wait);

 private:
  explicit JobLock(UniqueFd fd) : fd_(std::move(fd)) {}
  // Closing the folder's descriptor releases the lock.
  UniqueFd fd_;
};

inline constexpr const char* kJobBusy = "同一个任务已经在另一个转码进程里运行，这次没有动它";

}  // namespace tavo::encoder
