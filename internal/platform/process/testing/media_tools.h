#pragma once

namespace tavo::test {

// Debian's ffmpeg and ffprobe, which the tests run themselves and hand to the encoder.
inline constexpr const char* kFFmpegPath = "/usr/bin/ffmpeg";
inline constexpr const char* kFFprobePath = "/usr/bin/ffprobe";

}  // namespace tavo::test
