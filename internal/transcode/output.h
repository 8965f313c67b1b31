#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavo::transcode {

// One planned rendition.
struct Output {
  std::string Name;
  std::string Codec;  // "h264" or "hevc"
  int64_t Width = 0;  // display orientation
  int64_t Height = 0;
  std::string Bitrate;  // peak video bitrate; empty = no limit
  bool Copy = false;
  int64_t CRF = 0;     // 0 = the settings' CRF
  std::string Preset;  // empty = the settings' preset under the small-output rule
  std::string Audio;   // empty = the settings' audio bitrate under the small-output rule

  int64_t shortSide() const { return Width < Height ? Width : Height; }
  bool operator==(const Output&) const = default;
};

}  // namespace tavo::transcode
