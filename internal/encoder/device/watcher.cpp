#include "internal/encoder/device/watcher.h"

#include <sys/utsname.h>

#include <algorithm>

#include "internal/app/contract/encoder_contract.h"
#include "internal/encoder/core/version.h"
#include "internal/encoder/device/beat_message.h"
#include "internal/encoder/device/preview_maker.h"
#include "internal/encoder/device/task_runner.h"
#include "internal/encoder/server/errors.h"
#include "internal/platform/base/ascii.h"
#include "internal/platform/base/url_escape.h"
#include "internal/platform/http/http_error.h"
#include "internal/platform/json/json_reader.h"
#include "internal/platform/json/record_reader.h"
#include "internal/platform/json/record_writer.h"

namespace tavo::encoder {
namespace {

using std::chrono::milliseconds;

// Every beat goes here, the last one on the way out too.
constexpr const char* kHeartbeatRoute = "/api/device/heartbeat";
constexpr auto kBeatLimit = std::chrono::seconds(20);
constexpr auto kPollLimit = std::chrono::seconds(40);
constexpr auto kShortConnect = std::chrono::seconds(10);
constexpr std::int64_t kPollReplyBytes = 1024;
// A refusal sent from the heartbeat must not hold the next beat back for long.
constexpr auto kRefusalLimit = std::chrono::seconds(5);

struct heartbeatResp {
  bool OK = false;
  std::vector<app::DeviceTask> Tasks;
  std::vector<std::string> Previews;
  bool Disabled = false;
  std::string Error;
  template <class F>
  void fields(F& f) {
    f("ok", OK);
    f("tasks", Tasks);
    f("previews", Previews);
    f("disabled", Disabled);
    f("error", Error);
  }
};

// A client that opens a new connection for every request.
std::shared_ptr<http::HttpClient> freshConnections() {
  http::HttpClient::Options o;
  o.connectTimeout = kShortConnect;
  o.maxIdleHandles = 0;
  return std::make_shared<http::HttpClient>(std::move(o));
}

// The running system's name in lower case ("linux").
std::string systemName() {
  struct utsname u {};
  return ::uname(&u) == 0 ? toLowerAscii(u.sysname) : std::string("linux");
}

// Cuts the list under `key` (as the record reader finds it) to its first `n` items; returns how
// many it held, 0 when it is no list.
std::size_t keepFirst(nlohmann::ordered_json& object, std::string_view key, std::size_t n) {
  nlohmann::ordered_json* list = json::findField(object, key);
  if (!list || !list->is_array()) return 0;
  std::size_t held = list->size();
  if (held > n) list->erase(list->begin() + static_cast<std::ptrdiff_t>(n), list->end());
  return held;
}

std::string refusedText(std::size_t offered, std::string_view what, std::size_t taken) {
  return "心跳回复里有 " + std::to_string(offered) + " " + std::string(what) + "，一次最多接 " +
         std::to_string(taken) + " 个，其余 " + std::to_string(offered - taken) + " 个没有接";
}

int statusOf(const Error& e) {
  const APIError* api = e.find<APIError>();
  return api ? api->Status : 0;
}

}  // namespace

watcher::watcher(WatchOptions options, WatchTimings timings)
    : core_(std::move(options), std::move(timings)),
      dw_(std::make_shared<DirWatcher>(core_.o.Folder)),
      scan_(dw_, core_.timings.scanWait),
      poll_(freshConnections()) {
  hb_.Server = core_.o.Base.Server;
  hb_.Session = core_.o.Base.Session;
  hb_.HTTP = freshConnections();
  hb_.maxReplyBytes = kMaxBeatReplyBytes;
}

milliseconds watcher::pauseAfter(const WatchTimings& t, bool busy, int failures) {
  milliseconds interval = busy ? t.busyInterval : t.idleInterval;
  if (failures == 0) return interval;
  milliseconds backoff = t.failureUnit * (1 << std::min(failures - 1, 3));
  return std::min(backoff, interval);
}

Error watcher::heartbeats(const Context::Ptr& ctx) {
  using Clock = std::chrono::steady_clock;
  int failures = 0;
  std::optional<Clock::time_point> lastStart;
  for (;;) {
    if (lastStart) {
      auto wait = *lastStart + core_.timings.beatGap - Clock::now();
      if (wait > Clock::duration::zero() && !ctx->sleepFor(wait)) return {};
    }
    if (ctx->done()) return {};
    lastStart = Clock::now();
    Error err = beat(ctx, std::chrono::system_clock::now());
    if (err.is<DeviceDisabledError>() || err.is<LoginExpiredError>()) return err;
    if (err) {
      if (statusOf(err) != 429 && !ctx->done()) {
        core_.logf(std::string(contract::kBeatFailed) + "：" + err.message());
        if (core_.o.OnBeat) core_.o.OnBeat(false, beatMessage(err));
        ++failures;
      }
    } else {
      if (core_.o.OnBeat) core_.o.OnBeat(true, "");
      failures = 0;
    }
    (void)kick_.popFor(*ctx, pauseAfter(core_.timings, run_ > 0, failures));
    if (ctx->done()) return {};
  }
}

Error watcher::beat(const Context::Ptr& ctx, DirWatcher::Time t) {
  nlohmann::ordered_json files = nullptr;
  bool keepFiles = false;
  if (run_ > 0 && last_full_ && t - *last_full_ < core_.timings.listKeptFor) {
    keepFiles = true;
  } else {
    std::vector<app::DeviceFile> list = scan_.scan(t);
    last_full_ = t;
    if (!list.empty()) files = json::toJson(list);
  }
  // Counted first: a change that slips in between is sent and still counted as owed.
  const std::uint64_t changes = core_.reports.changes();
  nlohmann::ordered_json body = beatBody(std::move(files), keepFiles, core_.reports.reports());
  heartbeatResp reply;
  std::size_t offeredTasks = 0;
  std::size_t offeredPreviews = 0;
  auto call = Context::withTimeout(ctx, kBeatLimit);
  Error err = hb_.Do(call, "POST", kHeartbeatRoute, body, [&](std::string_view text) -> Error {
    // The lists are cut in the tree, before a single task record is made of them.
    Result<nlohmann::ordered_json> tree = json::parse(text);
    if (tree && tree->is_object()) {
      offeredTasks = keepFirst(*tree, "tasks", kTasksPerReply);
      offeredPreviews = keepFirst(*tree, "previews", kPreviewsPerReply);
    }
    if (Error e = tree ? json::decode(*tree, reply) : tree.error())
      return Error::wrap("服务器的回复看不懂: ", e);
    return {};
  });
  if (err) {
    int status = statusOf(err);
    if (status == 403) return Error::typed(std::string(contract::kDeviceDisabled), DeviceDisabledError{});
    if (status == 401) return Error::typed(std::string(contract::kLoginExpired), LoginExpiredError{});
    return err;
  }
  sent_changes_ = changes;
  if (offeredTasks > kTasksPerReply) core_.logf(refusedText(offeredTasks, "个任务", kTasksPerReply));
  if (offeredPreviews > kPreviewsPerReply)
    core_.logf(refusedText(offeredPreviews, "个预览请求", kPreviewsPerReply));
  for (const std::string& r : reply.Previews) {
    if (!pq_.tryPush(r))
      sendPreview(ctx, core_, r, std::nullopt, "电脑上等着做预览的太多了，请稍后再试", kRefusalLimit);
  }
  for (const app::DeviceTask& task : reply.Tasks) {
    // Announced before the runner can take it, so "queued" is the task's first line.
    if (!q_.tryPush(task, [&] { core_.task(contract::task_state::kQueued, {}, task); })) {
      core_.set(task.ID, [](app::DeviceTaskReport& r) {
        r.State = contract::task_state::kFailed;
        r.Msg = "电脑上排队太多，放不下";
      });
    }
  }
  return {};
}

nlohmann::ordered_json watcher::beatBody(nlohmann::ordered_json files, bool keepFiles,
                                         const std::vector<app::DeviceTaskReport>& reports) const {
  return {
      {"id", core_.o.ID},
      {"name", core_.o.Name},
      {"os", systemName()},
      {"version", kVersion},
      {"folder", folderLabel(core_.o.Folder)},
      {"busy", static_cast<int64_t>(q_.size()) + run_.load()},
      {"files", std::move(files)},
      {"tasks", json::toJson(reports)},
      {"keep_files", keepFiles},
  };
}

void watcher::sendOwedReports() {
  // A task that has not ended by now goes no further either.
  core_.reports.pauseRunning(std::string(contract::kTaskPausedHere));
  const std::uint64_t changes = core_.reports.changes();
  if (changes == sent_changes_) return;
  // No scan on the way out: the server keeps the list it has. What the reply hands over is left,
  // as nothing is left to run it.
  nlohmann::ordered_json body = beatBody(nullptr, true, core_.reports.reports());
  auto call = Context::withTimeout(Context::background(), core_.timings.lastBeatLimit);
  if (!hb_.Do(call, "POST", kHeartbeatRoute, body, nullptr)) sent_changes_ = changes;
}

void watcher::listen(const Context::Ptr& ctx) {
  using Clock = std::chrono::steady_clock;
  while (!ctx->done()) {
    auto started = Clock::now();
    http::HttpRequest req;
    req.url = core_.cl.url("/api/device/wait?id=" + queryEscape(core_.o.ID));
    core_.cl.auth(req.headers);
    req.timeout = kPollLimit;
    req.maxBodyBytes = kPollReplyBytes;
    req.truncateBody = true;
    Result<http::HttpResponse> reply = poll_->send(ctx, req);
    if (!reply) {
      if (const auto* h = reply.error().find<http::HttpError>();
          h && h->kind == http::HttpError::Kind::kBadUrl)
        return;
    }
    Clock::duration pause = Clock::duration::zero();
    if (!reply || reply->status != 200) {
      pause = core_.timings.pollErrorPause;
    } else {
      auto tree = json::parse<nlohmann::json>(reply->body);
      bool pending = tree && tree->is_object() && tree->value("pending", nlohmann::json(false)) == true;
      if (pending) {
        (void)kick_.tryPush(true);
        pause = core_.timings.pollPendingPause;
      }
    }
    // A poll that the server ends at once must not turn into a busy loop.
    pause = std::max(pause, started + core_.timings.pollLeast - Clock::now());
    if (pause > Clock::duration::zero() && !ctx->sleepFor(pause)) return;
  }
}

void watcher::runTasks(const Context::Ptr& ctx) {
  while (auto task = q_.pop(*ctx)) {
    ++run_;
    runTask(ctx, core_, *dw_, *task);
    --run_;
  }
}

void watcher::makePreviews(const Context::Ptr& ctx) {
  while (auto r = pq_.pop(*ctx)) makePreview(ctx, core_, *dw_, *r);
}

}  // namespace tavo::encoder
