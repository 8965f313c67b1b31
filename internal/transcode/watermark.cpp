#include "internal/transcode/watermark.h"

namespace tavo::transcode {

Watermark BuildWatermark(const app::WatermarkSettings& s, const std::string& image) {
  return Watermark{image, s.Position, s.WidthRatio, s.Opacity, s.Margin};
}

}  // namespace tavo::transcode
