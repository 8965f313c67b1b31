#pragma once

#include <string>

#include "internal/encoder/fetch/fetch_options.h"
#include "internal/platform/process/command.h"

namespace tavo::encoder {

// The command of an outside program that fetches for `o` (ffmpeg, ffprobe, yt-dlp). The child of a
// public-only fetch gets none of our proxy variables: it connects through the filtering proxy its
// arguments name, and a no_proxy or an outside proxy of ours would take it around that proxy.
// Every such child runs under the fetch's memory limit.
process::Command fetchChild(const FetchOptions& o, std::string program);

}  // namespace tavo::encoder
