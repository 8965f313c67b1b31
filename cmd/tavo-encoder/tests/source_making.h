#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/platform/base/context.h"
#include "internal/platform/process/run.h"
#include "internal/platform/process/testing/media_tools.h"

namespace tavo::cmd {

// The ffmpeg arguments of the road tests' sources, joined part by part.
inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A tone of `seconds` as an ffmpeg input.
inline std::vector<std::string> tone(double seconds) {
  return {"-f", "lavfi", "-i", "sine=frequency=440:duration=" + std::to_string(seconds)};
}

// Makes the source `path` with ffmpeg from `args` (its inputs and what it writes).
inline void makeSource(const std::string& path, const std::vector<std::string>& args) {
  process::Command c{test::kFFmpegPath, {"-v", "error", "-y"}};
  c.args.insert(c.args.end(), args.begin(), args.end());
  c.args.push_back(path);
  auto made = process::run(Context::background(), c);
  ASSERT_TRUE(made.ok() && made->status.success()) << path << (made.ok() ? made->errorTail : "");
}

}  // namespace tavo::cmd
