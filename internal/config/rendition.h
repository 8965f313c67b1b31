#pragma once

#include <cstdint>
#include <string>

namespace tavo::config {

// One rung of the server's ladder.
struct Rendition {
  std::string Name;
  int64_t Height = 0;
  std::string Bitrate;  // peak video bitrate such as "2500k"; empty = none
  bool Optional = false;
  int64_t CRF = 0;       // 0 = the section's CRF
  std::string Audio;     // empty = the section's audio bitrate
  int64_t TargetMB = 0;  // size budget of the whole video at this rung; 0 = none

  template <class F>
  void fields(F& f) {
    f("name", Name);
    f("height", Height);
    f("bitrate", Bitrate);
    f("optional", Optional);
    f("crf", CRF);
    f("audio", Audio);
    f("target_mb", TargetMB);
  }
};

}  // namespace tavo::config
