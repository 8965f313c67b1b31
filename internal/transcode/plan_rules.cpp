#include "internal/transcode/plan_rules.h"

#include <algorithm>
#include <cmath>

#include "internal/transcode/number_text.h"
#include "internal/transcode/rates.h"

namespace tavo::transcode::plan {

std::pair<int64_t, int64_t> fit(int64_t dw, int64_t dh, int64_t h) {
  const double e = 16.0 * static_cast<double>(h) / 9.0;
  auto side = [](int64_t v) { return std::max<int64_t>(2, v); };
  if (dw >= dh) {
    const double l = static_cast<double>(h) * dw / dh;
    if (l <= e + 1) return {side(even(l)), h};
    return {side(even(e)), side(even(e * dh / dw))};
  }
  const double l = static_cast<double>(h) * dh / dw;
  if (l <= e + 1) return {h, side(even(l))};
  return {side(even(e * dw / dh)), side(even(e))};
}

int64_t effectiveHeight(int64_t w, int64_t h) {
  return std::max(std::min(w, h), even2(std::max(w, h) * 9 / 16));
}

std::string heightName(int64_t h) {
  return std::to_string(h) + "p";
}

bool copyable(const Probe& p, bool watermark) {
  return !watermark && p.VCodec == "h264" && p.PixFmt == "yuv420p" && p.Rotation == 0 && !p.HDR &&
         keepsItsTimeLineAndFrames(p);
}

bool holdsLastPicture(const Probe& p) {
  constexpr double kEarlySeconds = 0.5;
  return p.pictureEndsEarly() > kEarlySeconds;
}

bool padsSound(const Probe& p) {
  // A transport stream carries its sound up to 0.7 s behind the picture, so a file cut short
  // (which only a copy shows whole) ends with that much picture alone: left as it is.
  constexpr double kEarlySeconds = 1.0;
  return p.soundEndsEarly() > kEarlySeconds;
}

bool keepsItsTimeLineAndFrames(const Probe& p) {
  // Frames the container hides would play in a copy, ahead of the encoded renditions.
  if (p.HidesFrames) return false;
  if (padsSound(p)) return false;  // every rendition is made alike, encoded with its silence
  // A start a few frames late (an encoder's delay) is left as it is.
  constexpr double kLateSeconds = 0.5;
  return !p.Interlaced && p.VideoDelay <= kLateSeconds && !holdsLastPicture(p);
}

std::string capByTarget(const Probe& p, const Output& o, int64_t budgetMB, const std::string& audioBitrate) {
  if (budgetMB <= 0 || p.Duration <= 1) return o.Bitrate;
  int64_t a = 0;
  if (p.HasAudio) a = rateK(o.Audio.empty() ? lowAudio(o, audioBitrate) : o.Audio);
  const double overhead = o.shortSide() <= 540 ? 50 : 100;
  const double bits = static_cast<double>(budgetMB) * 1024 * 1024 * 8;
  int64_t v = toInt64((bits / p.Duration / 1000 / 1.03 - overhead - static_cast<double>(a)) / 1.02);
  if (v < 150) v = 150;
  const int64_t have = rateK(o.Bitrate);
  if (have == 0 || have > v) return std::to_string(v) + "k";
  return o.Bitrate;
}

void capBySource(const Probe& p, std::vector<Output>& plan) {
  if (p.VBitrate <= 0) return;
  const double area = static_cast<double>(p.displayWidth()) * static_cast<double>(p.displayHeight());
  if (!(area > 0)) return;
  for (auto& o : plan) {
    if (o.Copy) continue;
    const double r = std::min(1.0, static_cast<double>(o.Width) * static_cast<double>(o.Height) / area);
    int64_t cap = toInt64(static_cast<double>(p.VBitrate) * std::sqrt(r) / 1000);
    if (o.Codec == "hevc") cap = cap * 6 / 10;
    cap = std::max<int64_t>(cap, 150);
    const int64_t have = rateK(o.Bitrate);
    if (have == 0 || have > cap) o.Bitrate = std::to_string(cap) + "k";
  }
}

Output hevcTwin(const Output& o, const std::string& bitrate) {
  Output t;
  t.Name = "hevc" + o.Name;
  t.Codec = "hevc";
  t.Width = even2(o.Width);
  t.Height = even2(o.Height);
  t.Bitrate = scaleRate(bitrate, 0.6);
  return t;
}

std::vector<config::Rendition> tallestFirst(std::vector<config::Rendition> renditions) {
  std::stable_sort(
      renditions.begin(), renditions.end(),
      [](const config::Rendition& a, const config::Rendition& b) { return a.Height > b.Height; });
  return renditions;
}

}  // namespace tavo::transcode::plan
