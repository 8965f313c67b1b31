#pragma once

#include "internal/encoder/fetch/fetch_options.h"
#include "internal/platform/base/context.h"
#include "internal/platform/base/result.h"

namespace tavo::encoder {

// Brings the video of a link into o.Dir: a direct file, an HLS/DASH stream, or a web page's
// video through yt-dlp or an address found in the page. Creates Dir; fills the default User-Agent.
// A failed fetch leaves Dir empty.
Result<FetchResult> Fetch(const Context::Ptr& ctx, FetchOptions o);

}  // namespace tavo::encoder
