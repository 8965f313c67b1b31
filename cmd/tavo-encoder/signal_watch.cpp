#include "cmd/tavo-encoder/signal_watch.h"

#include "cmd/tavo-encoder/parent_watch.h"

#include <csignal>
#include <ctime>

namespace tavo::cmd {
namespace {

// Sent to the watching thread to end its wait at once. Its default action is to be ignored, so
// blocking it changes nothing else; children start with an empty mask.
constexpr int kWake = SIGURG;

sigset_t watchedSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, kWake);
  return set;
}

}  // namespace

void SignalWatch::blockSignals() {
  sigset_t set = watchedSet();
  // Its default action would end the process; the parent watch takes it.
  sigaddset(&set, ParentWatch::kParentGoneSignal);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

SignalWatch::SignalWatch(std::function<void(int)> onSignal)
    : thread_([onSignal = std::move(onSignal)](std::stop_token stop) {
        sigset_t set = watchedSet();
        const timespec tick{0, 200 * 1000 * 1000};
        while (!stop.stop_requested()) {
          int sig = sigtimedwait(&set, nullptr, &tick);
          if (sig > 0 && sig != kWake) onSignal(sig);
        }
      }) {}

SignalWatch::~SignalWatch() {
  // The wait would otherwise hold the end of the process for up to a tick.
  thread_.request_stop();
  pthread_kill(thread_.native_handle(), kWake);
}

}  // namespace tavo::cmd
