#pragma once

#include <string>
#include <string_view>

#include "internal/platform/base/context.h"
#include "internal/platform/base/result.h"
#include "internal/platform/process/command.h"
#include "internal/platform/process/outcome.h"

namespace tavo::transcode {

// A path as handed to ffmpeg or ffprobe: absolute, so that "-x" or "name:rest" never reads as an
// option or a protocol.
std::string toolPath(std::string_view path);

// Runs an outside program. A program that cannot be started gives `startPrefix` + ": " + the
// cause; one that fails gives `failPrefix` + ": " + its exit status + ": " + the tail of its
// error output at `tailLimit` bytes (without the status when `withStatus` is false); when it
// refused an input's format (local_input.h), the refusal's text and payload take the tail's place.
// A run stopped by the context keeps the context's error as the cause.
struct ToolRun {
  std::string startPrefix;
  std::string failPrefix;
  std::size_t tailLimit = 800;
  bool withStatus = true;

  Result<process::Outcome> operator()(const Context::Ptr& ctx, const process::Command& cmd) const;
};

}  // namespace tavo::transcode
