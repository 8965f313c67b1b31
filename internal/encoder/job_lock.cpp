/*
 * Locks a job folder by taking a non-blocking exclusive flock on a descriptor of the folder
 * itself. The lock lasts while a JobLock owns that descriptor: moving hands it over and
 * destruction closes it.
 */
#include "internal/encoder/job_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "internal/platform/base/errno_error.h"

namespace tavo::encoder {
namespace {

// The folder itself carries the lock, so no extra file lives in it.
int openFolder(const std::string& dir) {
  // O_DIRECTORY and O_NOFOLLOW make a regular file, or a symlink standing in for the folder, fail
  // to open.
  return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
}

}  // namespace

Result<JobLock> JobLock::acquire(const std::string& jobDir) {
  int fd = openFolder(jobDir);
  if (fd < 0) return errnoError(errno, "打开任务文件夹失败");
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Kept before close, which may change errno.
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Error(kJobBusy);
    return errnoError(err, "锁定任务文件夹失败");
  }
  return JobLock(fd);
}

JobLock& JobLock::operator=(JobLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

JobLock::~JobLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tavo::encoder
