#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "internal/config/rendition.h"

namespace tavo::config {

// The one text for settings a job cannot run with (no segment length, no renditions, no CRF), so
// the settings check and the command builder that finds the gap say it alike.
inline constexpr const char* kIncompleteSettings = "服务器返回的转码设置不完整";

// The effective transcoding settings of one job.
struct Transcode {
  std::string FFmpeg;
  std::string FFprobe;
  std::string Mode;
  std::string CompressLevel;
  int64_t CRF = 0;
  std::string Preset;
  std::vector<Rendition> Renditions;
  int64_t HLSTime = 0;
  std::string AudioBitrate;
  bool HEVC = false;
  bool Thumbs = false;

  template <class F>
  void fields(F& f) {
    f("FFmpeg", FFmpeg);
    f("FFprobe", FFprobe);
    f("Mode", Mode);
    f("CompressLevel", CompressLevel);
    f("CRF", CRF);
    f("Preset", Preset);
    f("Renditions", Renditions);
    f("HLSTime", HLSTime);
    f("AudioBitrate", AudioBitrate);
    f("HEVC", HEVC);
    f("Thumbs", Thumbs);
  }
};

// The JSON form that enters the job fingerprint: field names as keys in declaration order,
// each rendition with the settings reply's keys.
std::string transcodeJSON(const Transcode& settings);

}  // namespace tavo::config
