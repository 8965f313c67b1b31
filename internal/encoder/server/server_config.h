#pragma once

#include <string>
#include <string_view>

#include "internal/app/watermark_settings.h"
#include "internal/config/transcode.h"
#include "internal/encoder/core/job_options.h"
#include "internal/platform/base/result.h"

namespace tavo::encoder {

// The server's transcoding settings reply as the encoder reads it.
struct ServerConfig {
  // The reply's transcode section, read into the effective-settings record (the tools and the
  // job's preset are filled in per job).
  struct TranscodeSection {
    config::Transcode* t;

    template <class F>
    void fields(F& f) {
      f("mode", t->Mode);
      f("compress_level", t->CompressLevel);
      f("crf", t->CRF);
      f("preset", t->Preset);
      f("renditions", t->Renditions);
      f("hls_time", t->HLSTime);
      f("audio_bitrate", t->AudioBitrate);
      f("hevc", t->HEVC);
      f("thumbs", t->Thumbs);
    }
  };

  std::string Version;
  bool ParseEnabled = false;
  config::Transcode Transcode;
  app::WatermarkSettings Watermark;
  bool HasWatermarkImage = false;

  template <class F>
  void fields(F& f) {
    f("version", Version);
    f("parse_enabled", ParseEnabled);
    TranscodeSection section{&Transcode};
    f("transcode", section);
    f("watermark", Watermark);
    f("has_watermark_image", HasWatermarkImage);
  }
};

// Decodes the reply leniently (missing keys zero, unknown keys ignored, a wrong type an error).
Result<ServerConfig> decodeServerConfig(std::string_view body);

// The effective settings of one job; refuses settings without a segment length or renditions,
// and rendition names that cannot safely name an output folder.
Result<config::Transcode> buildTranscode(const ServerConfig& config, const JobOptions& options);

// Whether the job burns in a watermark: asked for and the server holds an image.
bool usesWatermark(const ServerConfig& config, const JobOptions& options);

}  // namespace tavo::encoder
