#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/encoder/fetch/fetch_options.h"
#include "internal/platform/base/context.h"
#include "internal/platform/base/result.h"

namespace tavo::encoder {

// A page's video that yt-dlp brought in separate parts ("ytdl.f<format>.<ext>", a video part and
// an audio part) is joined by us, not by yt-dlp's own ffmpeg: every part is a downloaded file and
// is read only as that one file.

// Whether a file name in the download folder is such a part.
bool isPartName(std::string_view name);

// Judges each part with the guarded probe (a playlist or index is refused unread) and joins the
// video part and the audio part by stream copy into Dir ("ytdl.mp4", else "ytdl.mkv"), with the
// local-input rule before each input; the parts are removed afterwards. A lone video part is
// given back as it is.
Result<std::string> joinParts(const Context::Ptr& ctx, const FetchOptions& o,
                              const std::vector<std::string>& parts);

}  // namespace tavo::encoder
