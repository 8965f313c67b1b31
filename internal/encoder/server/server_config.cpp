/*
 * Decodes the server's settings reply and derives one job's transcode settings from it.
 * buildTranscode copies the server's transcode section and overlays the job's tool paths and any
 * non-empty preset. It then rejects a segment length under 1, an empty rendition list, or names
 * that checkRenditionNames refuses.
 */
#include "internal/encoder/server/server_config.h"

#include "internal/config/rendition_names.h"
#include "internal/platform/json/record_reader.h"

namespace tavo::encoder {

Result<ServerConfig> decodeServerConfig(std::string_view body) {
  ServerConfig config;
  if (Error err = json::decodeText(body, config)) return err;
  return config;
}

Result<config::Transcode> buildTranscode(const ServerConfig& config, const JobOptions& options) {
  config::Transcode t = config.Transcode;
  t.FFmpeg = options.FFmpeg;
  t.FFprobe = options.FFprobe;
  // An empty job preset keeps the server's preset.
  if (!options.Preset.empty()) t.Preset = options.Preset;
  if (t.HLSTime < 1 || t.Renditions.empty()) return Error(config::kIncompleteSettings);
  if (Error err = config::checkRenditionNames(t.Renditions)) return err;
  return t;
}

bool usesWatermark(const ServerConfig& config, const JobOptions& options) {
  return options.Watermark && config.HasWatermarkImage;
}

}  // namespace tavo::encoder
