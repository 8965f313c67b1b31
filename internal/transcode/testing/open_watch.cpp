/*
 * Counts the IN_OPEN events inotify reports for one path. The descriptor is non-blocking, so
 * opens() drains whatever events are queued and adds them to a running total without waiting.
 */
#include "internal/transcode/testing/open_watch.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace tavo::test {

OpenWatch::OpenWatch(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  // A setup failure fails the test without throwing; opens() then reads nothing and keeps
  // returning 0.
  if (fd_ < 0 || ::inotify_add_watch(fd_, path.c_str(), IN_OPEN) < 0) ADD_FAILURE() << "inotify on " << path;
}

OpenWatch::~OpenWatch() {
  if (fd_ >= 0) ::close(fd_);
}

int OpenWatch::opens() {
  alignas(inotify_event) char buf[4096];
  // Reads until the non-blocking descriptor has nothing queued; a read then returns -1 and the
  // loop ends.
  for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;)
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
      if (e->mask & IN_OPEN) ++opens_;
      // Each event is followed by `len` bytes of name, so the next event starts after both.
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  return opens_;
}

}  // namespace tavo::test
