#include "cmd/tavo-encoder/parent_watch.h"

#include <unistd.h>

#include <chrono>

namespace tavo::cmd {

ParentWatch::ParentWatch(Context::Ptr ctx) {
  pid_t first = getppid();
  if (first < 2) return;
  thread_ = std::jthread([ctx = std::move(ctx), first](std::stop_token stop) {
    auto scope = Context::withCancel(ctx);
    std::stop_callback quit(stop, [scope] { scope->cancel(); });
    while (scope->sleepFor(std::chrono::seconds(1))) {
      if (getppid() != first) {
        ctx->cancel();
        return;
      }
    }
  });
}

}  // namespace tavo::cmd
