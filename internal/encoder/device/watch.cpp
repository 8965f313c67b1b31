#include "internal/encoder/device/watch.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "internal/encoder/device/watcher.h"

namespace tavo::encoder {
namespace {

// The agent's background loops; on the way out they get a bounded time to finish, and those
// that take longer are left to end by themselves (they hold the agent's state).
class Loops {
 public:
  void start(std::function<void()> loop) {
    threads_.emplace_back([state = state_, loop = std::move(loop)] {
      loop();
      std::lock_guard lock(state->mu);
      ++state->finished;
      state->cv.notify_all();
    });
  }

  void finish(std::chrono::milliseconds within) {
    {
      std::unique_lock lock(state_->mu);
      state_->cv.wait_for(lock, within, [&] { return state_->finished == threads_.size(); });
    }
    for (std::thread& t : threads_) t.detach();
    threads_.clear();
  }

  ~Loops() { finish(std::chrono::milliseconds(0)); }

 private:
  struct State {
    std::mutex mu;
    std::condition_variable cv;
    std::size_t finished = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::vector<std::thread> threads_;
};

}  // namespace

Error Watch(const Context::Ptr& ctx, const WatchOptions& options, const WatchTimings& timings) {
  if (options.Base.Server.empty() || options.ID.empty() || options.Folder.empty())
    return Error("缺少服务器地址、电脑编号或监控文件夹");
  auto w = std::make_shared<watcher>(options, timings);
  auto agent = Context::withCancel(ctx);
  Loops loops;
  loops.start([w, agent] { w->runTasks(agent); });
  loops.start([w, agent] { w->makePreviews(agent); });
  loops.start([w, agent] { w->listen(agent); });
  Error err = w->heartbeats(agent);
  // Every way out stops the running task and lets it report its pause.
  agent->cancel();
  loops.finish(timings.shutdownWait);
  // The server ended the agent itself: it takes no more heartbeats.
  if (!err) w->sendOwedReports();
  return err;
}

}  // namespace tavo::encoder
