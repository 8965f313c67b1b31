#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "internal/encoder/device/agent_core.h"
#include "internal/encoder/device/bounded_queue.h"
#include "internal/encoder/device/dir_watcher.h"
#include "internal/encoder/device/folder_scan.h"

namespace tavo::encoder {

// The device agent's state and its loops: heartbeat, long poll, task runner and preview maker.
// Shared by the loops' threads, which may outlive Watch when they do not end in time.
class watcher {
 public:
  static constexpr std::size_t kTaskQueue = 1000;
  static constexpr std::size_t kPreviewQueue = 8;
  // Taken from one heartbeat reply; the rest is refused with a log line. Twice the queue: a reply
  // can fill an empty queue and the tasks past a full queue are still reported as refused, while
  // every preview past a full queue costs a request from the heartbeat itself, so only a queue's
  // worth of those is answered.
  static constexpr std::size_t kTasksPerReply = 2 * kTaskQueue;
  static constexpr std::size_t kPreviewsPerReply = 2 * kPreviewQueue;
  // The longest heartbeat reply read; a longer one fails the beat unread. A task with a link and
  // referer, a profile, titles and a path takes one or two KiB, so this holds a reply of
  // kTasksPerReply such tasks, and a hostile reply cannot make the parse cost more than about
  // a hundred megabytes.
  static constexpr std::int64_t kMaxBeatReplyBytes = std::int64_t{4} << 20;

  watcher(WatchOptions options, WatchTimings timings);

  // The heartbeat loop; returns when ctx ends (no error) or the server ends the agent.
  Error heartbeats(const Context::Ptr& ctx);
  // One heartbeat round trip at time t with its hand-over of tasks and previews.
  Error beat(const Context::Ptr& ctx, DirWatcher::Time t);
  // On the way out, after the loops: the reports the server has not had yet, in one last
  // heartbeat within a short limit.
  void sendOwedReports();
  // The long-poll loop.
  void listen(const Context::Ptr& ctx);
  // The task runner and the preview maker: one item at a time until ctx ends.
  void runTasks(const Context::Ptr& ctx);
  void makePreviews(const Context::Ptr& ctx);

  // The pause before the next heartbeat after `failures` failures in a row (0: a success).
  static std::chrono::milliseconds pauseAfter(const WatchTimings& t, bool busy, int failures);

  AgentCore& core() { return core_; }
  int running() const { return run_.load(); }

 private:
  nlohmann::ordered_json beatBody(nlohmann::ordered_json files, bool keepFiles,
                                  const std::vector<app::DeviceTaskReport>& reports) const;

  AgentCore core_;
  // The short names dw_, hb_, q_ and pq_ are the service's own words for them: the folder's dir
  // watcher, the heartbeat client, the task queue and the preview queue.
  std::shared_ptr<DirWatcher> dw_;
  FolderScan scan_;
  Client hb_;
  std::shared_ptr<http::HttpClient> poll_;
  BoundedQueue<app::DeviceTask> q_{kTaskQueue};
  BoundedQueue<std::string> pq_{kPreviewQueue};
  BoundedQueue<bool> kick_{1};
  std::optional<DirWatcher::Time> last_full_;
  // The report store's change count that the last heartbeat the server took carried.
  std::uint64_t sent_changes_ = 0;
  std::atomic<int> run_{0};
};

}  // namespace tavo::encoder
