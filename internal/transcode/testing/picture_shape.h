#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavo::test {

// The first video stream of a file as ffprobe reads it: stored size and pixel shape.
struct PictureShape {
  int64_t Width = 0;
  int64_t Height = 0;
  int64_t SARNum = 1;  // 1:1 when the file names no pixel shape
  int64_t SARDen = 1;

  // The shape a player shows: width × pixel shape ÷ height.
  double shown() const;
  bool squarePixels() const { return SARNum == SARDen; }
};

// Reads `path` with the ffprobe on PATH; a playlist may read the segments and key beside it.
// Nothing when ffprobe fails or names no size.
std::optional<PictureShape> pictureShape(const std::string& path);

}  // namespace tavo::test
