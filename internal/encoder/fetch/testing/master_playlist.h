#pragma once

#include <string>

namespace tavo::test {

inline constexpr const char* kPlaylistType = "application/vnd.apple.mpegurl";

// A master playlist naming `variant` `times` times (as a hostile site writes one naming itself).
inline std::string masterOf(const std::string& variant, int times = 1) {
  std::string text = "#EXTM3U\n";
  for (int i = 0; i < times; ++i) text += "#EXT-X-STREAM-INF:BANDWIDTH=100000\n" + variant + "\n";
  return text;
}

}  // namespace tavo::test
