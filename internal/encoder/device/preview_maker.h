#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "internal/encoder/device/agent_core.h"
#include "internal/encoder/device/dir_watcher.h"
#include "internal/platform/base/context.h"

namespace tavo::encoder {

// A whole preview upload may take this long.
inline constexpr std::chrono::seconds kPreviewUploadLimit{180};

// Where a preview of a file of `duration` seconds starts: at 30 % for files over two minutes.
double previewStart(double duration);

// The ffmpeg arguments of a preview of `input` from `start` seconds, written to `output`.
std::vector<std::string> previewArgs(double start, const std::string& input, const std::string& output);

// Makes a short, small clip of a file of the watched folder and sends it (or the reason it
// could not be made) to the server.
void makePreview(const Context::Ptr& ctx, AgentCore& core, const DirWatcher& dw, const std::string& relative);

// One answer to a preview request: the clip, or an error text and no body. Transport failures
// are only logged; the reply is not read.
void sendPreview(const Context::Ptr& ctx, AgentCore& core, const std::string& relative,
                 std::optional<std::string> bytes, const std::string& error,
                 std::chrono::milliseconds limit = kPreviewUploadLimit);

}  // namespace tavo::encoder
