/*
 * Runs the watch command. It parses flags into WatchOptions and routes log, task and heartbeat
 * callbacks to the event writer on standard output. It then ties one cancellable context to
 * signals, the writer and the parent process. Finally it runs commands.watch and turns the outcome
 * into an event and an exit code.
 */
#include <atomic>

#include "cmd/tavo-encoder/commands.h"
#include "cmd/tavo-encoder/event_writer.h"
#include "cmd/tavo-encoder/job_flags.h"
#include "cmd/tavo-encoder/parent_watch.h"
#include "cmd/tavo-encoder/signal_watch.h"
#include "internal/app/contract/encoder_contract.h"
#include "internal/encoder/core/events.h"
#include "internal/encoder/server/client.h"
#include "internal/encoder/server/errors.h"

namespace tavo::cmd {

int cmdWatch(const std::vector<std::string>& args, const Commands& commands) {
  SignalWatch::blockSignals();
  namespace flag = contract::flag;

  encoder::WatchOptions w;
  ToolFlags tools;
  flags::FlagSet set(std::string(contract::command::kWatch));
  set.addString(std::string(flag::kServer), &w.Base.Server, "", "主服务器地址");
  set.addString(std::string(flag::kId), &w.ID, "", "这台电脑的固定编号（8～64 位字母数字）");
  set.addString(std::string(flag::kName), &w.Name, "", "电脑名字（第一次登记用，之后以后台改的为准）");
  set.addString(std::string(flag::kFolder), &w.Folder, "", "监控文件夹");
  tools.declareWork(set);
  tools.declareTools(set);
  tools.declareWorkers(set);
  tools.declareYTDLP(set);
  set.parseOrExit(args);

  EventWriter& out = EventWriter::standardOutput();
  tools.fill(w.Base);
  w.Base.Session = sessionToken();
  w.Log = [&out](const std::string& msg) { out.emit(encoder::logEvent(msg)); };
  w.OnTask = out.sink();
  w.OnBeat = [&out](bool ok, const std::string& msg) { out.emit(encoder::beatEvent(ok, msg)); };

  auto ctx = Context::withCancel(Context::background());
  // Only the first signal counts; later ones change nothing.
  auto seen = std::make_shared<std::atomic<bool>>(false);
  SignalWatch signals([ctx, seen](int) {
    if (!seen->exchange(true)) ctx->cancel();
  });
  // The event writer can also cancel the run through the same context the signal handler uses.
  out.setCancelHook([ctx] { ctx->cancel(); });
  // ParentWatch holds the same context, so the run shares one cancellation with the other sources.
  ParentWatch parent(ctx);
  out.emit(encoder::watchingEvent(w.Folder));

  Error err = tools.checkWorkFolder();
  // The session token is checked only when no API key was given.
  if (!err && w.Base.APIKey.empty()) err = encoder::checkSessionToken(w.Base.Session);
  // Each step runs only when the previous one left no error, so a bad work folder stops the run
  // before watching starts.
  if (!err) err = commands.watch(ctx, w);
  if (err) {
    // Disabled and expired devices get their own events and exit codes; every other error falls
    // through to the generic error exit.
    if (err.is<encoder::DeviceDisabledError>()) {
      out.emit(encoder::disabledEvent(err.message()));
      return contract::exit_code::kDisabled;
    }
    if (err.is<encoder::LoginExpiredError>()) {
      out.emit(encoder::expiredEvent(err.message()));
      return contract::exit_code::kExpired;
    }
    out.emit(encoder::errorEvent(err.message()));
    return contract::exit_code::kError;
  }
  // The context is cancelled on a clean finish too, which reaches everything that was handed ctx
  // above.
  ctx->cancel();
  return contract::exit_code::kDone;
}

}  // namespace tavo::cmd
