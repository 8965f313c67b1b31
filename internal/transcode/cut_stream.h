#pragma once

#include <string>

namespace tavo::transcode {

// Whether the transport stream at `path` ends inside a packet of a video stream, as a download
// cut off there does: its last picture lacks its end, which not every decoder tells (an HEVC
// decoder shows the broken picture without a word). A file of whole packets, one cut inside a
// sound packet and a file that is no transport stream do not.
bool endsInsideVideoPacket(const std::string& path);

}  // namespace tavo::transcode
