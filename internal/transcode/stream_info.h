#pragma once

#include <string>
#include <string_view>

#include "internal/platform/base/context.h"

namespace tavo::transcode {

// The codec string of a media file's video for a master playlist (avc1.640028,mp4a.40.2);
// empty when it cannot be told.
std::string CodecString(const Context::Ptr& ctx, const std::string& ffprobe, const std::string& file,
                        bool audio);

// The codec string from ffprobe's "codec_name,profile,level" line.
std::string codecStringOf(std::string_view csvLine, bool audio);

// The container's start time in seconds; -1 when unknown.
double StartTime(const Context::Ptr& ctx, const std::string& ffprobe, const std::string& file);

}  // namespace tavo::transcode
