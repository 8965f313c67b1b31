#pragma once

#include <string>

#include "internal/platform/base/context.h"
#include "internal/platform/base/error.h"

namespace tavo::encoder {

// Makes sure a downloaded file is a video that ffprobe reads, and not a playlist naming other files.
Error checkVideo(const Context::Ptr& ctx, const std::string& ffprobe, const std::string& path);

}  // namespace tavo::encoder
