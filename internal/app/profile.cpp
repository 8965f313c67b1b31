/*
 * Narrows transcode settings according to a profile, and converts profiles to and from JSON text.
 */
#include "internal/app/profile.h"

#include <algorithm>

#include "internal/platform/json/record_reader.h"
#include "internal/platform/json/record_writer.h"

namespace tavo::app {

config::Transcode Profile::Apply(const config::Transcode& settings) const {
  config::Transcode t = settings;
  // Every mode except custom drops the optional rungs. If every rung is optional, none are
  // dropped, so the ladder never ends up empty.
  if (Mode != "custom") {
    std::vector<config::Rendition> kept;
    for (const auto& r : t.Renditions)
      if (!r.Optional) kept.push_back(r);
    if (!kept.empty()) t.Renditions = std::move(kept);
  }
  if (Mode == "compress") {
    t.Mode = "compress";
    if (!Level.empty()) t.CompressLevel = Level;
  } else if (Mode == "custom") {
    // Chosen rungs keep the settings' order, not the request's. A request that names no known rung
    // leaves the whole ladder in place, optional rungs included.
    std::vector<config::Rendition> chosen;
    for (const auto& r : t.Renditions)
      if (std::find(Renditions.begin(), Renditions.end(), r.Name) != Renditions.end()) chosen.push_back(r);
    if (!chosen.empty()) t.Renditions = std::move(chosen);
    if (HEVC) t.HEVC = *HEVC;
  }
  return t;
}

Profile ParseProfile(std::string_view text) {
  Profile p;
  if (!text.empty()) (void)json::decodeText(text, p);  // errors ignored: keep what could be read
  if (p.Mode.empty()) p.Mode = "default";
  return p;
}

std::string profileJSON(const Profile& p) {
  return json::encodeRecord(p).value();
}

}  // namespace tavo::app
