#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/config/transcode.h"
#include "internal/platform/json/record.h"

namespace tavo::app {

// The transcoding choice for one video: the server's ladder, the source kept, chosen rungs or one
// recompressed output.
struct Profile {
  std::string Mode;                     // "default", "original", "custom", "compress"
  std::vector<std::string> Renditions;  // rungs wanted in "custom" mode
  std::optional<bool> HEVC;             // "custom" mode override of the HEVC flag
  std::string Level;                    // "compress" mode override of the compress level

  template <class F>
  void fields(F& f) {
    f("mode", Mode);
    f("renditions", Renditions, json::kOmitEmpty);
    f("hevc", HEVC, json::kOmitEmpty);
    f("level", Level, json::kOmitEmpty);
  }

  // The settings narrowed by this profile; `settings` itself is left alone.
  config::Transcode Apply(const config::Transcode& settings) const;
};

// Reads a profile from JSON; never fails: unreadable text gives the empty profile, an empty mode "default".
Profile ParseProfile(std::string_view text);

// The profile's JSON form: keys in declaration order, empty and absent fields left out.
std::string profileJSON(const Profile& profile);

}  // namespace tavo::app
