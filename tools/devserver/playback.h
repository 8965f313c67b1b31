#pragma once

#include <optional>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tools/devserver/dev_state.h"
#include "tools/devserver/video_store.h"

namespace tavo::devserver {

// A master playlist over the completed variants: one stream per rendition, its bandwidth,
// resolution and codecs as the encoder registered them, pointing at <name>/index.m3u8.
std::string masterPlaylist(const nlohmann::ordered_json& variants);

// The file on disk a player asks for as <path> of a video, or nothing: only a verified video
// is served, and only files inside one of its variants' folders.
std::optional<std::string> playbackFile(const VideoStore& store, const Video& video, const std::string& path);

// GET /play/<vid>/master.m3u8 and /play/<vid>/<rendition>/<file> (playlist, segments, key).
// The key goes out in clear: this is a developer tool on loopback, so a person can play the
// encrypted package itself.
void installPlaybackRoutes(httplib::Server& server, DevState& state);

}  // namespace tavo::devserver
