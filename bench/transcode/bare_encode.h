#pragma once

// What the transcode benches share: the clip they encode and the bare ffmpeg command the
// encoder would run on it, with its key files in place.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "internal/config/transcode.h"

namespace tavo::bench {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point from);
// Runs ffmpeg with `args` in `dir`; false (with ffmpeg's last lines on stderr) when it fails.
bool runFFmpeg(const std::string& ffmpeg, std::vector<std::string> args, const std::string& dir = {});
// A test-pattern clip with a tone, `seconds` long.
bool makeClip(const std::string& ffmpeg, const std::string& path, const std::string& size, int seconds,
              const std::string& bitrate);

struct BareEncode {
  std::vector<std::string> Args;
  std::string Dir;
};
// The encoder's one-pass ffmpeg command for `clip`, writing under `outDir`.
std::optional<BareEncode> bareEncode(const std::string& clip, const std::string& outDir,
                                     const config::Transcode& settings);

}  // namespace tavo::bench
