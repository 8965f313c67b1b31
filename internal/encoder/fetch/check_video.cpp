/*
 * Probes a downloaded file with ffprobe. On success the probe result is handed to the caller. On
 * failure the error reads as the file not being a video.
 */
#include "internal/encoder/fetch/check_video.h"

namespace tavo::encoder {

Error checkVideo(const Context::Ptr& ctx, const std::string& ffprobe, const std::string& path,
                 transcode::Probe* probe) {
  auto probed = transcode::ProbeFile(ctx, ffprobe, path);
  if (probed.ok()) {
    if (probe) *probe = std::move(*probed);
    return {};
  }
  // A probe cut short by cancellation is not reported as a bad file.
  if (ctx->done()) return ctx->err();
  return notAVideo(probed.error());
}

Error notAVideo(const Error& probeError) {
  return Error::wrap("下载的文件不是视频: ", probeError);
}

}  // namespace tavo::encoder
