// The encoder's command line with stand-in work behind it, so tests can drive signals,
// a lost parent and a closed output without a server. The input (or -folder for watch) picks
// what the job does.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "cmd/tavo-encoder/commands.h"
#include "internal/app/profile.h"
#include "internal/encoder/server/errors.h"
#include "internal/platform/process/run.h"

using namespace tavo;
using namespace std::chrono_literals;

namespace {

// The environment an outside program started by the job sees, one "NAME=value" a line.
std::string childEnvironment(const Context::Ptr& ctx) {
  // Runs env with no arguments, so its output is the environment that programs started by the job
  // receive; on failure the error's message is returned instead.
  process::Command cmd;
  cmd.program = "env";
  auto out = process::run(ctx, cmd);
  return out ? out->output : out.error().message();
}

Result<encoder::JobResult> standinRun(const Context::Ptr& ctx, const encoder::Emit& emit,
                                      const encoder::JobOptions& o) {
  // Every job emits this config stage first; the signal tests wait for this line before they send
  // anything.
  emit({{"event", "stage"}, {"stage", "config"}});
  if (o.Input == "ok") return encoder::JobResult{"v123", "标题<1>", {}};
  // The typed DuplicateStopError sits under an outer "wrapped" error, so the command line has to
  // find it below the first cause.
  if (o.Input == "dup")
    return Error::causedBy("wrapped",
                           Error::typed("已有", encoder::DuplicateStopError{"library", "影片库里已经有了"}));
  if (o.Input == "fail") return Error("出错了");
  if (o.Input == "child-env") {
    emit({{"event", "log"}, {"msg", childEnvironment(ctx)}});
    return encoder::JobResult{"v1", "", {}};
  }
  // Echoes every parsed option in one log event.
  if (o.Input == "options") {
    emit({{"event", "log"},
          {"msg", "options"},
          {"server", o.Server},
          {"session", o.Session},
          {"title", o.Title},
          {"apikey", o.APIKey},
          {"category", o.CategoryID},
          {"watermark", o.Watermark},
          {"force", o.Force},
          {"profile", app::profileJSON(o.Profile)},
          {"ytdlp", o.YTDLP},
          {"ffmpeg", o.FFmpeg},
          {"ffprobe", o.FFprobe},
          {"work", o.WorkDir},
          {"workers", o.Workers}});
    return encoder::JobResult{"v1", o.Title, {}};
  }
  // "wait" and "spam": run until stopped; "spam" keeps writing so a closed output is noticed.
  while (!ctx->done()) {
    // "spam" writes every 20 ms, so a closed output is noticed within one step.
    if (o.Input == "spam") emit({{"event", "log"}, {"msg", "working"}});
    ctx->sleepFor(20ms);
  }
  // Gives the reason the context ended.
  return ctx->err();
}

Error standinWatch(const Context::Ptr& ctx, const encoder::WatchOptions& w) {
  // An empty server is refused before any of the folder cases is looked at.
  if (w.Base.Server.empty()) return Error("没有填服务器地址");
  if (w.Folder == "disabled") return Error::typed("这台电脑已被管理员禁用", encoder::DeviceDisabledError{});
  if (w.Folder == "expired") return Error::typed("登录已过期，请重新登录", encoder::LoginExpiredError{});
  if (w.Folder == "child-env") {
    w.OnTask({{"event", "log"}, {"msg", childEnvironment(ctx)}});
    return {};
  }
  if (w.Folder == "options") {
    w.OnTask({{"event", "log"},
              {"msg", "options"},
              {"server", w.Base.Server},
              {"session", w.Base.Session},
              {"id", w.ID},
              {"name", w.Name},
              {"work", w.Base.WorkDir},
              {"workers", w.Base.Workers}});
    return {};
  }
  // Reports one good beat, then sleeps in 20 ms steps until sleepFor returns false, and ends
  // without error.
  w.OnBeat(true, "");
  while (ctx->sleepFor(20ms)) {
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  cmd::Commands commands;
  commands.run = standinRun;
  commands.watch = standinWatch;
  commands.probe = [](const Context::Ptr&, const std::string&,
                      const std::string& file) -> Result<encoder::Event> {
    if (file == "bad") return Error("读不了");
    return encoder::Event{{"event", "probe"}, {"duration", 2.5}, {"width", 1280}, {"height", 720},
                          {"vcodec", "h264"}, {"hdr", false},    {"audio", true}};
  };
  // Drops the program name and passes only the arguments.
  int code = cmd::encoderMain(std::vector<std::string>(argv + 1, argv + argc), commands);
  std::cout.flush();
  std::cerr.flush();
  // _exit skips static destructors and atexit handlers, so both streams are flushed by hand just
  // before.
  _exit(code);
}
