#pragma once

#include <string>

#include "internal/platform/base/context.h"
#include "internal/platform/base/error.h"
#include "internal/transcode/probe.h"

namespace tavo::encoder {

// Makes sure a downloaded file is a video that ffprobe reads, and not a playlist naming other files;
// what ffprobe told goes to `probe` when given, so the job need not ask again.
Error checkVideo(const Context::Ptr& ctx, const std::string& ffprobe, const std::string& path,
                 transcode::Probe* probe = nullptr);

// A downloaded file that the probe refused or could not read: "下载的文件不是视频: " over the probe's error.
Error notAVideo(const Error& probeError);

}  // namespace tavo::encoder
