#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "internal/config/transcode.h"
#include "internal/platform/base/context.h"
#include "internal/platform/base/error.h"
#include "internal/transcode/output.h"
#include "internal/transcode/probe.h"
#include "internal/transcode/thumbs.h"
#include "internal/transcode/watermark.h"

namespace tavo::transcode {

// A fraction of the encode done; called from the encoding run's thread or its playlist
// watcher, one call at a time, with rising values below 1.
using Progress = std::function<void(double)>;

// Runs the one ffmpeg process that writes every output of `plan` as an HLS rendition in
// `outDir` (H.264 segments encrypted with `key`), plus the sprite sheets when `thumbs` is given
// and nothing was kept. `kept` segments of an interrupted run are continued, each output's time
// line from its entry in `starts` when given.
Error HLSMulti(const Context::Ptr& ctx, const std::string& source, const std::string& outDir,
               const Probe& probe, const std::string& key, const std::vector<Output>& plan,
               const std::optional<Watermark>& watermark, const std::optional<Thumbs>& thumbs,
               const Progress& progress, const config::Transcode& settings, int64_t kept,
               const std::vector<double>& starts = {});

}  // namespace tavo::transcode
