/*
 * Implements the run command. It blocks the watched signals, maps flags onto JobOptions, reads the
 * session and API key from the environment, and runs commands.run under a cancellable context.
 * SIGINT, SIGTERM, SIGHUP, a failed event write and the loss of the parent all cancel that
 * context. The outcome becomes one last event and an exit code: done, duplicate, stopped or error.
 */
#include <csignal>

#include "cmd/tavo-encoder/commands.h"
#include "cmd/tavo-encoder/event_writer.h"
#include "cmd/tavo-encoder/job_flags.h"
#include "cmd/tavo-encoder/parent_watch.h"
#include "cmd/tavo-encoder/signal_watch.h"
#include "internal/app/contract/encoder_contract.h"
#include "internal/encoder/core/events.h"
#include "internal/encoder/server/errors.h"
#include "internal/platform/base/environment.h"

namespace tavo::cmd {
namespace {

namespace flag = contract::flag;

// Every early failure goes through here, so each error exit writes exactly one error event to
// standard output.
int fail(EventWriter& out, const std::string& message) {
  out.emit(encoder::errorEvent(message));
  return contract::exit_code::kError;
}

}  // namespace

int cmdRun(const std::vector<std::string>& args, const Commands& commands) {
  // Before any thread exists, so every later thread inherits the mask.
  SignalWatch::blockSignals();

  encoder::JobOptions o;
  ToolFlags tools;
  std::string profile;
  flags::FlagSet set(std::string(contract::command::kRun));
  set.addString(std::string(flag::kServer), &o.Server, "", "主服务器地址，例如 https://video.example.com");
  set.addString(std::string(flag::kTitle), &o.Title, "", "标题（留空用文件名）");
  set.addInt64(std::string(flag::kCategory), &o.CategoryID, 0, "分类 ID");
  set.addString(std::string(flag::kSeries), &o.SeriesTitle, "", "放进这部剧（同名剧集，没有就新建）");
  set.addInt(std::string(flag::kSeason), &o.Season, 0, "第几季，0 表示按文件名识别");
  set.addInt(std::string(flag::kEpisode), &o.Episode, 0, "这一集的集数，0 表示按文件名识别");
  set.addBool(std::string(flag::kWatermark), &o.Watermark, false, "加水印（用服务器上设置的水印图片）");
  set.addString(std::string(flag::kProfile), &profile, "",
                "转码方式 JSON，例如 {\"mode\":\"original\"} 或 "
                "{\"mode\":\"custom\",\"renditions\":[\"1080p\",\"720p\"]}");
  tools.declareWork(set);
  tools.declareTools(set);
  tools.declareWorkers(set);
  set.addString(std::string(flag::kPoster), &o.Poster, "", "海报图片（视频入库后一起上传，失败只提示）");
  set.addString(std::string(flag::kPreset), &o.Preset, "",
                "覆盖编码速度（ultrafast…veryslow），留空用服务器设置");
  set.addString(std::string(flag::kReferer), &o.Referer, "", "链接下载时带的 Referer");
  set.addString(std::string(flag::kClientId), &o.ClientID, "",
                "这台电脑的编号（重复检测用，留空则不区分电脑）");
  set.addString(std::string(flag::kClientName), &o.ClientName, "", "这台电脑的名字（重复检测提示里显示）");
  set.addBool(std::string(flag::kForce), &o.Force, false, "影片库里已经有同一个文件也照样转码上传");
  set.addString(std::string(flag::kUserAgent), &o.UserAgent, "", "链接下载时用的 User-Agent");
  tools.declareYTDLP(set);
  set.parseOrExit(args);

  EventWriter& out = EventWriter::standardOutput();
  // Flag parsing stops at the first positional, so a flag after the file (as in "a.mp4 -title x")
  // leaves three positionals and fails here.
  if (set.positional().size() != 1) return fail(out, "需要一个视频文件或链接");
  o.Input = set.positional().front();
  tools.fill(o);
  o.Session = sessionToken();
  o.APIKey = env(std::string(contract::kApiKeyVariable).c_str());
  o.Profile = app::ParseProfile(profile);
  if (Error err = tools.checkWorkFolder()) return fail(out, err.message());

  // The callback captures this copy of the shared flag, so SIGINT marks the stop as a cancel,
  // while SIGTERM or SIGHUP leave it unset and are later reported as paused.
  auto userCancelled = o.UserCancelled;
  auto job = Context::withCancel(Context::background());
  SignalWatch signals([job, userCancelled](int sig) {
    if (sig == SIGINT) userCancelled->store(true);
    job->cancel();
  });
  out.setCancelHook([job] { job->cancel(); });
  ParentWatch parent(job);

  auto result = commands.run(job, out.sink(), o);
  if (!result.ok()) {
    const Error& err = result.error();
    // A duplicate stop is checked before cancellation, so it keeps its own exit code even if the
    // context was also cancelled.
    if (const auto* dup = err.find<encoder::DuplicateStopError>()) {
      out.emit(encoder::duplicateStopEvent(dup->Kind, dup->Message));
      return contract::exit_code::kDuplicate;
    }
    // A cancelled context turns any other failure into a stop. It is reported as cancelled when
    // SIGINT set the flag, and as paused after other signals, a failed write or a lost parent.
    if (job->done()) {
      out.emit(userCancelled->load() ? encoder::cancelledEvent() : encoder::pausedEvent());
      return contract::exit_code::kStopped;
    }
    return fail(out, err.message());
  }
  out.emit(encoder::doneEvent(result->VID, result->Title));
  job->cancel();
  return contract::exit_code::kDone;
}

}  // namespace tavo::cmd
