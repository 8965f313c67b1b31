/*
 * Chooses the outputs to make of a source. Plan sends compress mode to PlanCompress; otherwise
 * ladder picks rungs no taller than the source, may add a tier at the source's size, may mark the
 * top a copy and appends HEVC twins, then capBySource lowers encoded bitrates. PlanOriginal makes
 * one output at the source size.
 */
#include "internal/transcode/plan.h"

#include <algorithm>
#include <cstdlib>

#include "internal/transcode/number_text.h"
#include "internal/transcode/plan_rules.h"
#include "internal/transcode/rates.h"

namespace tavo::transcode {
namespace {

using config::Rendition;

// Within 2 pixels on each side counts as equal, so 1918×1080 matches 1920×1080.
bool sameSize(const Output& o, int64_t dw, int64_t dh) {
  return std::llabs(o.Width - dw) <= 2 && std::llabs(o.Height - dh) <= 2;
}

Output fromRung(const Rendition& r, std::string name, int64_t w, int64_t h) {
  Output o;
  o.Name = std::move(name);
  o.Codec = "h264";
  o.Width = w;
  o.Height = h;
  o.Bitrate = r.Bitrate;
  o.CRF = r.CRF;
  o.Audio = r.Audio;
  return o;
}

// Adds an output at the source's own size when the source lies clearly between two rungs.
void keepSourceTier(const Probe& p, const config::Transcode& s, const std::vector<Rendition>& sorted,
                    int64_t e, std::vector<Output>& plan) {
  const int64_t dw = p.displayWidth(), dh = p.displayHeight();
  if (plan.empty() || sameSize(plan.front(), dw, dh)) return;
  // No extra tier when the top rung comes within 2 lines of the source's effective height e.
  if (plan::effectiveHeight(plan.front().Width, plan.front().Height) + 2 >= e) return;
  const Rendition* t = nullptr;
  // The tier takes the settings of the shortest rung taller than the source; without one nothing
  // is added.
  for (const auto& r : sorted)
    if (r.Height > e && (!t || r.Height < t->Height)) t = &r;
  if (!t) return;
  Output top = fromRung(*t, plan::heightName(even2(e)), even2(dw), even2(dh));
  top.Bitrate = plan::capByTarget(p, top, t->TargetMB, s.AudioBitrate);
  std::vector<Output> next{top};
  for (const auto& o : plan)
    if (plan::effectiveHeight(o.Width, o.Height) * 100 < e * 90) next.push_back(o);
  plan = std::move(next);
}

std::vector<Output> ladder(const Probe& p, bool watermark, const config::Transcode& s) {
  const int64_t dw = p.displayWidth(), dh = p.displayHeight();
  const bool canCopy = s.Mode != "encode" && plan::copyable(p, watermark);
  const int64_t shortSide = even2(std::min(dw, dh));
  if (s.Mode == "copy" && canCopy) {
    Output o;
    o.Name = plan::heightName(shortSide);
    o.Codec = "h264";
    o.Width = dw;
    o.Height = dh;
    o.Copy = true;
    return {o};
  }
  const auto sorted = plan::tallestFirst(s.Renditions);
  const int64_t e = plan::effectiveHeight(dw, dh);
  std::vector<Output> plan;
  for (const auto& r : sorted) {
    if (r.Height > e) continue;
    auto [w, h] = plan::fit(dw, dh, r.Height);
    Output o = fromRung(r, r.Name, w, h);
    o.Bitrate = plan::capByTarget(p, o, r.TargetMB, s.AudioBitrate);
    plan.push_back(o);
  }
  // When every rung is taller than the source, the shortest rung is used at the source's size.
  if (plan.empty() && !sorted.empty())
    plan.push_back(fromRung(sorted.back(), plan::heightName(shortSide), even2(dw), even2(dh)));
  keepSourceTier(p, s, sorted, e, plan);
  // The exact display size replaces the fitted one because sameSize allows 2 pixels.
  if (s.Mode == "auto" && canCopy && !plan.empty() && sameSize(plan.front(), dw, dh) &&
      withinCap(p, plan.front().Bitrate)) {
    plan.front().Copy = true;
    plan.front().Width = dw;
    plan.front().Height = dh;
  }
  if (s.HEVC) {
    // n is taken first so only the H.264 outputs get twins, not the twins appended.
    const std::size_t n = plan.size();
    for (std::size_t i = 0; i < n; ++i) plan.push_back(plan::hevcTwin(plan[i], plan[i].Bitrate));
  }
  return plan;
}

}  // namespace

std::vector<Output> Plan(const Probe& probe, bool watermark, const config::Transcode& settings) {
  if (settings.Mode == "compress") return PlanCompress(probe, watermark, settings, settings.CompressLevel);
  auto plan = ladder(probe, watermark, settings);
  plan::capBySource(probe, plan);
  return plan;
}

std::vector<Output> PlanOriginal(const Probe& p, bool watermark) {
  const int64_t dw = p.displayWidth(), dh = p.displayHeight();
  const std::string name = plan::heightName(even2(std::min(dw, dh)));
  Output o;
  if (!watermark && p.Rotation == 0 && plan::keepsItsTimeLineAndFrames(p) &&
      ((p.VCodec == "h264" && p.PixFmt == "yuv420p") || p.VCodec == "hevc")) {
    const bool hevc = p.VCodec == "hevc";
    o.Name = hevc ? "hevc" + name : name;
    o.Codec = hevc ? "hevc" : "h264";
    o.Width = dw;
    o.Height = dh;
    o.Copy = true;
    return {o};
  }
  o.Name = name;
  o.Codec = "h264";
  o.Width = even2(dw);
  o.Height = even2(dh);
  o.CRF = 18;
  return {o};
}

}  // namespace tavo::transcode
