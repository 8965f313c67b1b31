#include "internal/encoder/fetch/check_video.h"

#include "internal/transcode/probe.h"

namespace tavo::encoder {

Error checkVideo(const Context::Ptr& ctx, const std::string& ffprobe, const std::string& path) {
  auto probe = transcode::ProbeFile(ctx, ffprobe, path);
  if (probe.ok()) return {};
  if (ctx->done()) return ctx->err();
  return Error::wrap("下载的文件不是视频: ", probe.error());
}

}  // namespace tavo::encoder
