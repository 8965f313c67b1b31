#pragma once

#include <string>

#include "internal/config/transcode.h"
#include "internal/platform/base/context.h"
#include "internal/platform/base/error.h"
#include "internal/transcode/probe.h"
#include "internal/transcode/thumbs.h"

namespace tavo::transcode {

// Makes the sprite sheets in a run of their own (after a resumed encode), without watermark.
Error ThumbsOnly(const Context::Ptr& ctx, const std::string& source, const std::string& outDir,
                 const Probe& probe, const Thumbs& thumbs, const config::Transcode& settings);

// Takes the cover picture, at most 640 pixels wide, from the untouched source. `probe` chooses
// the video stream when cover art comes first.
Error Cover(const Context::Ptr& ctx, const std::string& source, const std::string& coverPath, double duration,
            const config::Transcode& settings, const Probe& probe = {});

}  // namespace tavo::transcode
