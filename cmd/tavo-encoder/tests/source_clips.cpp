/*
 * Builds ffmpeg argument lists for lavfi test pictures and tones, joined with +, and runs ffmpeg
 * on them to write a source clip. make fails the running test through ASSERT_TRUE when ffmpeg
 * cannot be run or exits unsuccessfully.
 */
#include "cmd/tavo-encoder/tests/source_clips.h"

#include <gtest/gtest.h>

#include "internal/platform/process/run.h"
#include "internal/platform/process/testing/media_tools.h"

namespace tavo::test {

Args operator+(Args a, const Args& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Args picture(const std::string& size, int rate, double seconds) {
  // std::to_string of a double gives six decimals, so 1.9 seconds becomes "duration=1.900000".
  return {"-f", "lavfi", "-i",
          "testsrc2=size=" + size + ":rate=" + std::to_string(rate) + ":duration=" + std::to_string(seconds)};
}

Args tone(double seconds) {
  return {"-f", "lavfi", "-i", "sine=frequency=440:duration=" + std::to_string(seconds)};
}

const Args kH264 = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};

void make(const std::string& path, const Args& args) {
  process::Command c{kFFmpegPath, {"-v", "error", "-y"}};
  c.args.insert(c.args.end(), args.begin(), args.end());
  c.args.push_back(path);
  auto made = process::run(Context::background(), c);
  ASSERT_TRUE(made.ok() && made->status.success()) << path << (made.ok() ? made->errorTail : "");
}

}  // namespace tavo::test
