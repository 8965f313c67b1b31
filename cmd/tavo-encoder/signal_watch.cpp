#include "cmd/tavo-encoder/signal_watch.h"

#include <csignal>
#include <ctime>

namespace tavo::cmd {
namespace {

sigset_t watchedSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void SignalWatch::blockSignals() {
  sigset_t set = watchedSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

SignalWatch::SignalWatch(std::function<void(int)> onSignal)
    : thread_([onSignal = std::move(onSignal)](std::stop_token stop) {
        sigset_t set = watchedSet();
        const timespec tick{0, 200 * 1000 * 1000};
        while (!stop.stop_requested()) {
          int sig = sigtimedwait(&set, nullptr, &tick);
          if (sig > 0) onSignal(sig);
        }
      }) {}

SignalWatch::~SignalWatch() = default;

}  // namespace tavo::cmd
