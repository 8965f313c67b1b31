#pragma once

#include <string>
#include <vector>

namespace tavo::test {

// ffmpeg arguments, joined with + into the command that makes a source clip.
using Args = std::vector<std::string>;

Args operator+(Args a, const Args& b);

// lavfi's test picture of `size`, `seconds` long, at `rate` frames per second.
Args picture(const std::string& size, int rate, double seconds);
// A 440 Hz tone, `seconds` long.
Args tone(double seconds);
// A quick H.264 encode in 4:2:0.
extern const Args kH264;

// Runs ffmpeg with `args` and `path` as its output; a failure fails the test.
void make(const std::string& path, const Args& args);

}  // namespace tavo::test
