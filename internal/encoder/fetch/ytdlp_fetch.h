#pragma once

#include <string>

#include "internal/encoder/fetch/fetch_options.h"
#include "internal/platform/base/context.h"
#include "internal/platform/base/result.h"

namespace tavo::encoder {

// The interpreter yt-dlp runs with.
inline constexpr const char* kPython3 = "/usr/bin/python3";

// Downloads the video of a web page with yt-dlp into Dir ("ytdl.<ext>"). yt-dlp starts no program
// of its own; parts it brings separately are joined by us (part_join.h).
Result<FetchResult> fetchYTDLP(const Context::Ptr& ctx, const FetchOptions& o);

}  // namespace tavo::encoder
