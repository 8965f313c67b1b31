#include "cmd/tavo-encoder/parent_watch.h"

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <ctime>

namespace tavo::cmd {

ParentWatch::ParentWatch(Context::Ptr ctx) {
  pid_t first = getppid();
  if (first < 2) return;
  // The kernel sends this when the *thread* that started us ends, which need not be the whole
  // parent (a program may start children from a worker thread that then finishes). So the signal
  // only wakes the check, and the check is the parent's id. A parent that died before this call
  // shows in the first check.
  prctl(PR_SET_PDEATHSIG, kParentGoneSignal);
  thread_ = std::jthread([ctx = std::move(ctx), first](std::stop_token stop) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, kParentGoneSignal);
    // The signal ends the wait at once; the tick is a fallback should it ever not come.
    const timespec tick{1, 0};
    while (!stop.stop_requested()) {
      if (getppid() != first) {
        ctx->cancel();
        return;
      }
      sigtimedwait(&set, nullptr, &tick);
    }
  });
}

ParentWatch::~ParentWatch() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  // Ends the wait at once; the signal is blocked, so only that wait takes it.
  pthread_kill(thread_.native_handle(), kParentGoneSignal);
}

}  // namespace tavo::cmd
