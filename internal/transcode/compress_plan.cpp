/*
 * Builds the plan for a compression job: one top H.264 rendition at the source's display size,
 * then the smaller H.264 rungs of the usual ladder, then HEVC twins when settings ask for them. It
 * runs Plan with Mode forced to "encode" to get that ladder. A ladder rung that matches the source
 * size lends the top its name, its audio and a bitrate cap. When the source is copyable, already
 * sparse (under 0.05 bits per pixel per frame) and within that cap, the top becomes a stream copy
 * instead of an encode.
 */
#include "internal/transcode/plan.h"

#include <cstdlib>

#include "internal/transcode/number_text.h"
#include "internal/transcode/plan_rules.h"
#include "internal/transcode/rates.h"

namespace tavo::transcode {
namespace {

// "high" maps to CRF 19, "small" to 23, and anything else, the empty string included, to 21; a
// lower CRF means higher quality.
int64_t levelCRF(const std::string& level) {
  if (level == "high") return 19;
  if (level == "small") return 23;
  return 21;
}

// A quality-first output never uses the fast presets.
std::string compressPreset(const std::string& preset) {
  if (preset.empty() || preset == "fast" || preset == "faster" || preset == "veryfast" ||
      preset == "superfast" || preset == "ultrafast")
    return "medium";
  return preset;
}

}  // namespace

std::vector<Output> PlanCompress(const Probe& p, bool watermark, const config::Transcode& settings,
                                 const std::string& level) {
  const int64_t dw = p.displayWidth(), dh = p.displayHeight();
  config::Transcode encode = settings;
  encode.Mode = "encode";
  const std::vector<Output> ladder = Plan(p, watermark, encode);

  Output top;
  top.Name = plan::heightName(even2(plan::effectiveHeight(dw, dh)));
  top.Codec = "h264";
  top.Width = even2(dw);
  top.Height = even2(dh);
  top.CRF = levelCRF(level);
  top.Preset = compressPreset(settings.Preset);

  // The cap starts as the source's video bitrate in kbit/s, using integer division (4,500,000 bps
  // gives 4500), and is 0 when that bitrate is unknown.
  int64_t cap = p.VBitrate >= 1 ? p.VBitrate / 1000 : 0;
  for (const auto& o : ladder) {
    // A rung counts as the top only within 2 pixels on both sides: 1918 against 1920 matches, 1917
    // does not.
    if (o.Codec != "h264" || std::llabs(o.Width - dw) >= 3 || std::llabs(o.Height - dh) >= 3) continue;
    top.Name = o.Name;
    top.Audio = o.Audio;
    const int64_t b = rateK(o.Bitrate);
    if (b > 0 && (cap == 0 || b < cap)) cap = b;
  }
  if (cap > 0) top.Bitrate = std::to_string(cap) + "k";

  double fps = p.FPS;
  // A rate outside (0, 240], NaN included, falls back to 25 so that bpp stays finite.
  if (!(fps > 0) || fps > 240) fps = 25;
  // Worked example: 2,000,000 bps at 25 fps and 1920x1080 gives 2e6 / 51,840,000 ≈ 0.039, which is
  // below 0.05 and so a copy candidate; the coded size is used here, not the display size.
  double bpp = 0;
  if (p.VBitrate > 0 && p.Width > 0 && p.Height > 0)
    bpp = static_cast<double>(p.VBitrate) /
          (fps * static_cast<double>(p.Width) * static_cast<double>(p.Height));
  if (plan::copyable(p, watermark) && bpp > 0 && bpp < 0.05 && withinCap(p, top.Bitrate)) {
    Output copy;
    copy.Name = top.Name;
    copy.Audio = top.Audio;
    copy.Codec = "h264";
    copy.Width = dw;
    copy.Height = dh;
    copy.Copy = true;
    // The copy keeps only the name and the audio; CRF, preset and bitrate are dropped.
    top = copy;
  }

  std::vector<Output> plan{top};
  // Only rungs whose short side is strictly below the top's even short side, and whose name
  // differs from the top's, follow it, so the top is never listed twice.
  const int64_t shortSide = even2(std::min(dw, dh));
  for (const auto& o : ladder)
    if (o.Codec == "h264" && o.shortSide() < shortSide && o.Name != top.Name) plan.push_back(o);
  if (settings.HEVC) {
    const std::size_t n = plan.size();
    // n is fixed before the loop, so twins are made only of the H.264 entries and never of other
    // twins; an entry with no bitrate borrows top.Bitrate, which is empty when no cap was found.
    for (std::size_t i = 0; i < n; ++i)
      plan.push_back(plan::hevcTwin(plan[i], plan[i].Bitrate.empty() ? top.Bitrate : plan[i].Bitrate));
  }
  return plan;
}

}  // namespace tavo::transcode
