#pragma once

#include <string>
#include <utility>

namespace tavo::transcode {

// Whether the ffmpeg at `ffmpeg` has the filter `name`; each program's list is read once per
// process. An ffmpeg that cannot list its filters has none.
bool HasFilter(const std::string& ffmpeg, const std::string& name);

// The HDR-to-SDR chain for this ffmpeg and whether it really tone-maps (zscale and tonemap
// present) or only converts the colour matrix.
std::pair<std::string, bool> hdrToSDR(const std::string& ffmpeg);

}  // namespace tavo::transcode
