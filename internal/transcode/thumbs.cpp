/*
 * Plans thumbnail sprite sheets. PlanThumbs derives the interval, tile size, frame count and sheet
 * count from a probe, and Thumbs::filter turns those fields into an ffmpeg filter chain.
 */
#include "internal/transcode/thumbs.h"

#include <algorithm>
#include <cmath>

#include "internal/transcode/number_text.h"

namespace tavo::transcode {

std::string Thumbs::filter(const Probe& source) const {
  return "fps=1/" + formatShortG(Interval) + ",scale=" + std::to_string(Width) + ":" +
         std::to_string(Height) + (source.squarePixels() ? "" : ",setsar=1") +
         ",tile=" + std::to_string(Cols) + "x" + std::to_string(Rows);
}

std::optional<Thumbs> PlanThumbs(const Probe& p) {
  // The negated test also rejects a NaN duration.
  if (!(p.Duration >= 4)) return std::nullopt;
  Thumbs t;
  // A 1200 s clip gives ceil(4) = 4 s. Shorter clips never go below 2 s.
  t.Interval = std::max(2.0, std::ceil(p.Duration / 300));
  const int64_t dw = p.displayWidth(), dh = p.displayHeight();
  const int64_t longSide = std::max(dw, dh), shortSide = std::min(dw, dh);
  // A 1920x1080 display gives 1080*160/1920 = 90. An unknown size falls back to 2.
  const int64_t tileShort =
      longSide > 0 ? even2(toInt64(roundHalfAway(static_cast<double>(shortSide) * 160 / longSide))) : 2;
  t.Width = dw >= dh ? 160 : tileShort;
  t.Height = dw >= dh ? tileShort : 160;
  t.Count = toInt64(std::ceil(p.Duration / t.Interval));
  // Ceiling division at up to 100 tiles a sheet: 101 tiles need 2 sheets.
  t.Sprites = (t.Count + 99) / 100;
  return t;
}

}  // namespace tavo::transcode
