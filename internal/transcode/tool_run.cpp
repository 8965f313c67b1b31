/*
 * Turns the ending of an outside program's run into a Result: a successful, uncancelled run passes
 * through as it is, and every other ending becomes an Error worded from this ToolRun's prefixes,
 * the exit status and the program's output.
 */
#include "internal/transcode/tool_run.h"

#include <filesystem>

#include "internal/platform/process/output_tail.h"
#include "internal/platform/process/run.h"
#include "internal/transcode/local_input.h"

namespace tavo::transcode {

std::string toolPath(std::string_view path) {
  std::error_code ec;
  // The error_code form never throws; when the path cannot be made absolute it is handed on as
  // given.
  auto abs = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) return std::string(path);
  return abs.string();
}

Result<process::Outcome> ToolRun::operator()(const Context::Ptr& ctx, const process::Command& cmd) const {
  auto outcome = process::run(ctx, cmd);
  if (!outcome.ok()) return Error::wrap(startPrefix + ": ", outcome.error());
  if (outcome->status.success() && !outcome->cancelled) return outcome;
  // With stderr merged into stdout, the error text lies in the whole output; otherwise only the
  // kept stderr tail is searched and cut.
  const std::string& text = cmd.mergeStderr ? outcome->output : outcome->errorTail;
  std::string msg = failPrefix + ": ";
  if (withStatus) msg += outcome->status.text() + ": ";
  if (!outcome->cancelled)
    if (auto format = refusedFormatName(text)) return Error::wrap(msg, refusal(*format));
  msg += process::outputTail(text, tailLimit);
  // A cancelled run keeps the context's error as its cause; if the context has no error, a plain
  // Error is returned.
  if (outcome->cancelled && ctx && ctx->err()) return Error::causedBy(std::move(msg), ctx->err());
  return Error(std::move(msg));
}

}  // namespace tavo::transcode
