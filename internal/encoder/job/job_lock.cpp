#include "internal/encoder/job/job_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "internal/platform/base/errno_error.h"

namespace tavo::encoder {
namespace {

// Often enough that a start right after a stop loses little time.
constexpr auto kRetry = std::chrono::milliseconds(50);

// The folder itself carries the lock, so no extra file lives in it.
int openFolder(const std::string& dir) {
  return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
}

}  // namespace

Result<JobLock> JobLock::acquire(const std::string& jobDir) {
  return acquire(Context::background(), jobDir, std::chrono::milliseconds(0));
}

Result<JobLock> JobLock::acquire(const Context::Ptr& ctx, const std::string& jobDir,
                                 std::chrono::milliseconds wait) {
  UniqueFd fd(openFolder(jobDir));
  if (!fd.valid()) return errnoError(errno, "打开任务文件夹失败");
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return errnoError(errno, "锁定任务文件夹失败");
    if (std::chrono::steady_clock::now() >= deadline) return Error(kJobBusy);
    if (!ctx->sleepFor(kRetry)) return ctx->err();
  }
  return JobLock(std::move(fd));
}

}  // namespace tavo::encoder
