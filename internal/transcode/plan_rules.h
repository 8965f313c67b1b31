#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "internal/config/rendition.h"
#include "internal/transcode/output.h"
#include "internal/transcode/probe.h"

// The arithmetic shared by the planners.
namespace tavo::transcode::plan {

// The size of a rung of height h for a display size dw × dh.
std::pair<int64_t, int64_t> fit(int64_t dw, int64_t dh, int64_t h);

// The height of the 16:9 frame that a w × h picture fills.
int64_t effectiveHeight(int64_t w, int64_t h);

// "1080p" for 1080.
std::string heightName(int64_t h);

// Whether the source's video stream can be copied into an H.264 rendition.
bool copyable(const Probe& probe, bool watermark);

// Whether the picture ends clearly before its sound: the encoded renditions then hold its last
// frame to the sound's end, so that every rendition has pictures as long as it plays (a lone
// picture under a song would otherwise be one frame that a reader of the package cannot size).
bool holdsLastPicture(const Probe& probe);

// Whether the sound ends clearly before the picture: every rendition then carries silence to the
// picture's end, since a player stops where its sound buffer does (segments without sound would
// never fill it).
bool padsSound(const Probe& probe);

// Whether the stream itself can go into a rendition as it is, whatever its codec: not an
// interlaced one (only a deinterlacing encode shows it whole), not a picture that starts
// clearly after its sound or ends clearly before it (the encoded renditions fill those
// stretches, so a copy would keep a time line of its own), not one whose sound is padded, and not
// one with frames its container hides.
bool keepsItsTimeLineAndFrames(const Probe& probe);

// The bitrate that keeps the whole video within `budgetMB`, or o's bitrate when that is lower.
std::string capByTarget(const Probe& probe, const Output& o, int64_t budgetMB,
                        const std::string& audioBitrate);

// Lowers every encoded output's bitrate to what the source's bitrate can fill at its size.
void capBySource(const Probe& probe, std::vector<Output>& plan);

// The HEVC twin of an output, at `bitrate` scaled to 60 %.
Output hevcTwin(const Output& o, const std::string& bitrate);

// The settings' renditions, tallest first (stable).
std::vector<config::Rendition> tallestFirst(std::vector<config::Rendition> renditions);

}  // namespace tavo::transcode::plan
