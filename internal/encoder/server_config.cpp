/*
 * Turns the server's settings reply into a ServerConfig, merges it with the job's options into a
 * transcode setup that is checked before use, and decides whether to watermark.
 */
#include "internal/encoder/server_config.h"

#include "internal/config/rendition_names.h"
#include "internal/platform/json/record_reader.h"

namespace tavo::encoder {

Result<ServerConfig> DecodeServerConfig(std::string_view body) {
  ServerConfig config;
  // Decoding errors are returned as they are; the config is returned only on success.
  if (Error err = json::decodeText(body, config)) return err;
  return config;
}

Result<config::Transcode> BuildTranscode(const ServerConfig& config, const JobOptions& options) {
  config::Transcode t = config.Transcode;
  t.FFmpeg = options.FFmpeg;
  t.FFprobe = options.FFprobe;
  if (!options.Preset.empty()) t.Preset = options.Preset;
  // Checks run after the job overrides are applied; a zero HLS time or no renditions fails with
  // kIncompleteSettings.
  if (t.HLSTime < 1 || t.Renditions.empty()) return Error(kIncompleteSettings);
  if (Error err = config::CheckRenditionNames(t.Renditions)) return err;
  return t;
}

bool UsesWatermark(const ServerConfig& config, const JobOptions& options) {
  // Watermark.Enabled is not consulted.
  return options.Watermark && config.HasWatermarkImage;
}

}  // namespace tavo::encoder
