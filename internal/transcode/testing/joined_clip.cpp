/*
 * Writes an ffmpeg concat list beside `out`, named out plus ".parts", with one line per part. It
 * then has the ffmpeg on PATH stream-copy every stream of all the parts into `out`.
 */
#include "internal/transcode/testing/joined_clip.h"

#include <fstream>

#include "internal/platform/process/find_executable.h"
#include "internal/platform/process/run.h"

namespace tavo::test {

bool joinClips(const std::vector<std::string>& parts, const std::string& out) {
  const std::string list = out + ".parts";
  {
    std::ofstream file(list);
    // Paths go inside single quotes without escaping, so a part path must hold no quote; "-safe 0"
    // below lets absolute paths through.
    for (const auto& p : parts) file << "file '" << p << "'\n";
    if (!file) return false;
  }
  process::Command cmd;
  cmd.program = process::findExecutable("ffmpeg");
  cmd.args = {"-v", "error", "-y", "-f", "concat", "-safe", "0", "-i", list, "-map", "0", "-c", "copy", out};
  auto made = process::run(nullptr, cmd);
  return made.ok() && made->status.success();
}

}  // namespace tavo::test
