#pragma once

#include <string>

namespace tavo::test {

// A 320x180 H.264 clip of `seconds` with an AAC tone, made with the real ffmpeg; false when it
// could not be made. The folder is created as needed.
bool makeClip(const std::string& path, int seconds);

}  // namespace tavo::test
