#include "internal/encoder/job/job_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "internal/platform/base/errno_error.h"

namespace tavo::encoder {
namespace {

// The folder itself carries the lock, so no extra file lives in it.
int openFolder(const std::string& dir) {
  return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
}

}  // namespace

Result<JobLock> JobLock::acquire(const std::string& jobDir) {
  UniqueFd fd(openFolder(jobDir));
  if (!fd.valid()) return errnoError(errno, "打开任务文件夹失败");
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return Error(kJobBusy);
    return errnoError(errno, "锁定任务文件夹失败");
  }
  return JobLock(std::move(fd));
}

}  // namespace tavo::encoder
