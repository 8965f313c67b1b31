#pragma once

#include <string>
#include <utility>

namespace tavo::transcode {

// Deinterlaces an interlaced stream one frame per frame (bwdif keeps the frame rate and leaves
// the frames flagged progressive as they are); it goes first, before anything scales or draws.
inline constexpr const char* kDeinterlace = "bwdif=mode=send_frame:parity=auto:deint=interlaced";

// Whether the ffmpeg at `ffmpeg` has the filter `name`; each program's list is read once per
// process. An ffmpeg that cannot list its filters has none.
bool HasFilter(const std::string& ffmpeg, const std::string& name);

// The HDR-to-SDR chain for this ffmpeg and whether it really tone-maps (zscale and tonemap
// present) or only converts the colour matrix.
std::pair<std::string, bool> hdrToSDR(const std::string& ffmpeg);

}  // namespace tavo::transcode
