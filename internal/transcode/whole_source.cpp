/*
 * Compares the seconds a finished package holds, by its playlists, with the seconds the probed
 * source promises. It refuses a clearly short read and picks the length to register.
 */
#include "internal/transcode/whole_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "internal/transcode/playlist.h"

namespace tavo::transcode {
namespace {

constexpr double kShareRead = 0.9;
constexpr double kSecondsShort = 1.0;

}  // namespace

double heldSeconds(const std::vector<app::Variant>& variants) {
  double shortest = 0;
  for (std::size_t i = 0; i < variants.size(); ++i) {
    const double seconds = playlistSeconds(variants[i].M3U8);
    // The shortest rendition wins; an empty list gives 0.
    shortest = i == 0 ? seconds : std::min(shortest, seconds);
  }
  return shortest;
}

double promisedSeconds(const Probe& probe) {
  return probe.Duration > 0 ? probe.Duration : probe.VideoDuration;
}

Error cutPictureRefusal() {
  return Error::typed("视频文件不完整：最后一个画面只有一半，可能没有下载完", IncompleteSource{});
}

Error checkReadWhole(double promised, double held) {
  // A promise of 0 or NaN passes. With 100 promised, 95 held passes (95 ≥ 90), while 80 held is
  // refused.
  if (!(promised > 0) || held >= promised * kShareRead || promised - held <= kSecondsShort) return {};
  char text[160];
  std::snprintf(text, sizeof text, "视频文件不完整：应有 %.0f 秒，只读出 %.1f 秒，可能没有下载完", promised,
                held);
  return Error::typed(text, IncompleteSource{promised, held});
}

double registeredSeconds(double promised, double held) {
  // A held length of 0 or below, or NaN, falls back to the promise.
  if (!(held > 0)) return promised;
  return promised > 0 ? std::min(promised, held) : held;
}

}  // namespace tavo::transcode
