/*
 * Runs one device task from start to end. TaskRun first obtains the input: a downloaded server
 * source, a web link used as given or resolved by the server, or a file the dir watcher admits. It
 * then builds job options with taskOptions, marks the task running at the prepare stage, and hands
 * the pipeline a TaskTranslator as its event sink. When the pipeline returns, the translator's
 * copy of the task replaces the runner's, and outcome turns the result into a done, failed or
 * paused report plus an rtask line. A downloaded source file is unlinked when the TaskRun is
 * destroyed.
 */
#include "internal/encoder/device/task_runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "internal/app/contract/encoder_contract.h"
#include "internal/encoder/device/source_fetch.h"
#include "internal/encoder/device/task_translator.h"
#include "internal/encoder/fetch/link_rules.h"
#include "internal/encoder/job/pipeline.h"
#include "internal/encoder/server/errors.h"
#include "internal/encoder/server/job_requests.h"

namespace tavo::encoder {
namespace {

// Texts for the report and rtask line of a task that ends without a finished job; kStoppedHere is
// the text used when cancellation stops a task before its job.
constexpr const char* kNotInFolder = "文件不在监控文件夹里，或已经被删除";
constexpr const char* kNotALink = "只支持 http / https 链接";
constexpr const char* kStoppedHere = "电脑端已停止";

// Removes the downloaded source file when the task ends, whatever the outcome.
struct RemoveOnExit {
  // Left empty for folder and link tasks, so their input is never removed; only the source branch
  // of obtainInput sets it.
  std::string path;
  ~RemoveOnExit() {
    if (!path.empty()) ::unlink(path.c_str());
  }
};

// Gives 0 when stat fails for any reason, so a vanished file is reported as 0 bytes rather than
// failing the task.
int64_t fileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

class TaskRun {
 public:
  TaskRun(const Context::Ptr& ctx, AgentCore& core, const DirWatcher& dw, app::DeviceTask task)
      : ctx_(ctx), core_(core), dw_(dw), t_(std::move(task)) {}

  void run() {
    if (!obtainInput()) return;
    // A link has no local file, so it reports 0 source bytes.
    const int64_t srcBytes = t_.Kind == "url" ? 0 : fileSize(input_);
    // A folder or source task without a title takes the file's base name without its extension,
    // e.g. /w/src-abc.mp4 gives src-abc.
    if (t_.Kind != "url" && t_.Title.empty()) t_.Title = std::filesystem::path(input_).stem().string();
    JobOptions o = taskOptions(core_, t_, input_);

    // The report store is updated before the rtask line is emitted, the same order that end and
    // the translator follow.
    core_.set(t_.ID, [](app::DeviceTaskReport& r) {
      r.State = contract::task_state::kRunning;
      r.Stage = "准备";
    });
    core_.task(contract::task_state::kRunning,
               {.stage = std::string(contract::task_stage::kPrepare), .p = 0, .srcBytes = srcBytes}, t_);

    TaskTranslator translator(core_, t_, srcBytes);
    Result<JobResult> result = Run(ctx_, translator.sink(), o, core_.timings.pipeline);
    // The translator may have filled in the title from a title event, so its copy of the task is
    // the one reported at the end.
    app::DeviceTask now = translator.task();
    outcome(result, now, srcBytes, translator);
  }

 private:
  // The input of the task, or false once the task has ended without one.
  bool obtainInput() {
    // The download stage is reported before fetchSource, so the task shows as running while it
    // downloads. On success the file is registered for removal when the run ends.
    if (t_.Kind == "source") {
      core_.set(t_.ID, [](app::DeviceTaskReport& r) {
        r.State = contract::task_state::kRunning;
        r.Stage = contract::task_stage::kDownload;
      });
      core_.task(contract::task_state::kRunning,
                 {.stage = std::string(contract::task_stage::kDownload), .p = 0}, t_);
      Result<std::string> path = fetchSource(ctx_, core_, t_);
      if (!path) return stopBefore("下载原片失败：" + path.error().message());
      input_ = *path;
      cleanup_.path = *path;
      return true;
    }
    if (t_.Kind == "url") {
      // Anything but a web link would be read as a local file, outside every folder rule.
      if (!t_.Parse) {
        if (!IsURL(t_.URL)) return stopBefore(kNotALink);
        input_ = t_.URL;
        return true;
      }
      core_.set(t_.ID, [](app::DeviceTaskReport& r) {
        r.State = contract::task_state::kRunning;
        r.Stage = contract::task_stage::kParse;
      });
      core_.task(contract::task_state::kRunning, {.stage = std::string(contract::task_stage::kParse), .p = 0},
                 t_);
      // The resolve reply has the form of the link parser's.
      ParseReply reply;
      // The request names this device and the task; the server answers with the final link and
      // possibly a title.
      Body body = nlohmann::ordered_json{{"id", core_.o.ID}, {"task", t_.ID}};
      // A copy of the shared client, so the smaller reply limit applies to this request only.
      Client resolver = core_.cl;
      resolver.maxReplyBytes = kMaxResolveReplyBytes;
      if (Error e = resolver.Do(ctx_, "POST", "/api/device/resolve", body, reply))
        return stopBefore("解析链接失败：" + e.message());
      if (reply.URL.empty()) return stopBefore("解析链接失败");
      // The resolved link gets the same http/https check as a given one.
      if (!IsURL(reply.URL)) return stopBefore(std::string("解析链接失败：") + kNotALink);
      input_ = reply.URL;
      // A title the task already has wins over the resolved one.
      if (t_.Title.empty()) t_.Title = reply.Title;
      return true;
    }
    // SafePath gives a path only for a file it admits; otherwise the task fails and no job runs.
    std::optional<std::string> path = dw_.SafePath(t_.File);
    if (!path) {
      // This goes straight to end rather than through stopBefore, so even a cancelled context
      // reports failed here, not paused.
      end(contract::task_state::kFailed, kNotInFolder, {.msg = kNotInFolder});
      return false;
    }
    input_ = *path;
    return true;
  }

  // Ends a task that never reached its job.
  bool stopBefore(const std::string& text) {
    // A failed download or resolve while the context is done counts as the agent stopping. The
    // task is paused with kStoppedHere, and the specific error is dropped.
    if (ctx_->done())
      end(contract::task_state::kPaused, kStoppedHere, {.msg = kStoppedHere});
    else
      end(contract::task_state::kFailed, text, {.msg = text});
    return false;
  }

  // The server's settled title, else the task's own; the job's fallback to the file's base name
  // only for a task without a title.
  std::string doneTitle(const JobResult& result) const {
    if (!result.ServerTitle.empty()) return result.ServerTitle;
    return t_.Title.empty() ? result.Title : t_.Title;
  }

  void end(std::string_view state, const std::string& msg, const TaskLineFacts& facts) {
    core_.set(t_.ID, [&](app::DeviceTaskReport& r) {
      r.State = state;
      r.Msg = msg;
    });
    core_.task(state, facts, t_);
  }

  void outcome(const Result<JobResult>& result, const app::DeviceTask& now, int64_t srcBytes,
               const TaskTranslator& translator) {
    // Adopts the translator's task, so the final line carries any title learned during the job.
    t_ = now;
    if (!result.ok()) {
      const Error& err = result.error();
      std::string_view ended = contract::task_state::kFailed;
      std::string msg = err.message();
      // A duplicate stop is checked before cancellation, so it stays failed even when the context
      // is done. Its text is the contract's prefix followed by the pipeline's message.
      if (const auto* dup = err.find<DuplicateStopError>()) {
        msg = std::string(contract::kDuplicateStopped) + dup->Message;
      } else if (ctx_->done()) {
        ended = contract::task_state::kPaused;
        msg = contract::kTaskPausedHere;
      } else {
        // Only genuine failures are logged; pauses and duplicate stops are not.
        core_.logf("任务失败：" + err.message());
      }
      return end(ended, msg, {.msg = msg, .srcBytes = srcBytes});
    }
    const std::string vid = result->VID;
    // A done report gets progress 1 and an empty message; its stage is left as the last one set.
    core_.set(t_.ID, [&](app::DeviceTaskReport& r) {
      r.State = contract::task_state::kDone;
      r.Progress = 1;
      r.Msg.clear();
      r.VID = vid;
    });
    core_.task(contract::task_state::kDone,
               {.srcBytes = srcBytes,
                .vid = vid,
                .title = doneTitle(*result),
                .outBytes = translator.storedBytes(),
                .duration = translator.duration()},
               t_);
  }

  // Held by reference, so the Context::Ptr passed in must outlive the run; runTask's caller keeps
  // it for the whole call.
  const Context::Ptr& ctx_;
  AgentCore& core_;
  // dw_: the dir watcher, in the service's own short name (as in Watcher).
  const DirWatcher& dw_;
  app::DeviceTask t_;
  std::string input_;
  // Declared last, so it is destroyed first; the file is removed only after outcome has reported.
  RemoveOnExit cleanup_;
};

}  // namespace

// Starts from the agent's base options and overlays the task's fields. Later steps win, so a
// source task's parsed profile replaces the original profile set just before it.
JobOptions taskOptions(const AgentCore& core, const app::DeviceTask& t, const std::string& input) {
  JobOptions o = core.o.Base;
  o.Input = input;
  o.Title = t.Title;
  o.CategoryID = t.CategoryID;
  o.Season = t.Season;
  o.Episode = t.Episode;
  o.Watermark = t.Watermark;
  o.Force = t.Force;
  o.SeriesTitle = t.Series;
  o.ClientID = core.o.ID;
  o.ClientName = core.o.Name;
  if (t.Original) o.Profile = app::Profile{"original", {}, std::nullopt, ""};
  if (t.Kind == "url") {
    o.PublicOnly = true;
    o.Referer = t.Referer;
  }
  if (t.Kind == "source") {
    o.AdoptVID = t.SrcVID;
    o.Profile = app::ParseProfile(t.Profile);
  }
  // Nothing sets it, so a stopped task is always a pause of its job.
  o.UserCancelled = std::make_shared<std::atomic<bool>>(false);
  return o;
}

void runTask(const Context::Ptr& ctx, AgentCore& core, const DirWatcher& dw, const app::DeviceTask& task) {
  // The TaskRun is a temporary, so its cleanup runs as soon as run returns.
  TaskRun(ctx, core, dw, task).run();
}

}  // namespace tavo::encoder
