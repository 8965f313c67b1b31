#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "internal/encoder/fetch/fetch_options.h"
#include "internal/platform/base/context.h"
#include "internal/platform/base/result.h"
#include "internal/platform/process/command.h"

namespace tavo::encoder {

// Copies an HLS or DASH stream into Dir with ffmpeg ("download.mp4", else "download.mkv").
// format is "hls", "dash" or empty (ffmpeg decides); `name` becomes the title.
Result<FetchResult> fetchStream(const Context::Ptr& ctx, const FetchOptions& o, const std::string& name,
                                const std::string& format);

// Runs ffmpeg (a command with "-progress pipe:1" among its arguments) and turns its progress
// blocks into download events; duration in seconds, 0 when unknown. When neither its progress nor
// its `output` file changes for `stallWindow` (0 = no limit), ffmpeg is stopped and the error
// carries Stalled; when the disk of `output` runs low (lowOnRoom), it carries OutOfRoom.
Error runFFmpegProgress(const Context::Ptr& ctx, process::Command cmd, const Emit& emit, double duration,
                        std::chrono::milliseconds stallWindow = {}, const std::string& output = {});

// The text trimmed, its last n lines joined with " | ".
std::string lastLines(std::string_view text, int n);

}  // namespace tavo::encoder
