#pragma once

#include <cstdint>
#include <string>

#include "internal/app/watermark_settings.h"

namespace tavo::transcode {

// The overlay of one job that burns in the server's watermark image.
struct Watermark {
  std::string Image;
  std::string Position;
  double WidthRatio = 0;
  double Opacity = 0;
  int64_t Margin = 0;

  // The overlay filter's x:y expression for the position and margin.
  std::string overlayXY() const;
};

// The overlay from the server's placement and the downloaded image.
Watermark buildWatermark(const app::WatermarkSettings& settings, const std::string& image);

}  // namespace tavo::transcode
