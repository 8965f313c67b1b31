#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tavo::test {

// A 320x180 H.264 clip of `seconds` with an AAC tone, made with the real ffmpeg; false when it
// could not be made. The folder is created as needed.
bool makeClip(const std::string& path, int seconds);

// Copies of `clip` with its index first, as web videos are written: `whole`, and `cut` at half
// its bytes (an interrupted download), whose container still promises the whole length.
bool makeCutCopies(const std::string& clip, const std::string& whole, const std::string& cut);

// Small HLS playlists posing as videos, each naming `target` (a video of the user's that nobody
// offered) another way: by a file:// link, by its absolute path, and by a path relative to the
// folder `from` the playlist will lie in. Pairs of what and text.
std::vector<std::pair<std::string, std::string>> hostilePlaylists(const std::string& target,
                                                                  const std::string& from);

// The refusal of such a file as a source.
inline constexpr const char* kPlaylistRefusal =
    "这个文件是播放列表或索引（hls），会读取电脑上别的文件，不能当作视频";

}  // namespace tavo::test
