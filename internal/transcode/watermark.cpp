/*
 * Builds a job's watermark from the server's settings and writes its place as an ffmpeg overlay
 * x:y expression.
 */
#include "internal/transcode/watermark.h"

namespace tavo::transcode {

Watermark buildWatermark(const app::WatermarkSettings& s, const std::string& image) {
  return Watermark{image, s.Position, s.WidthRatio, s.Opacity, s.Margin};
}

std::string Watermark::overlayXY() const {
  // A negative margin counts as 0.
  const std::string m = std::to_string(Margin < 0 ? 0 : Margin);
  if (Position == "center") return "(main_w-overlay_w)/2:(main_h-overlay_h)/2";
  if (Position == "top-left") return m + ":" + m;
  if (Position == "bottom-left") return m + ":main_h-overlay_h-" + m;
  if (Position == "bottom-right") return "main_w-overlay_w-" + m + ":main_h-overlay_h-" + m;
  // Any other position, an unknown one included, puts the image top right.
  return "main_w-overlay_w-" + m + ":" + m;
}

}  // namespace tavo::transcode
