#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/encoder/fetch/fetch_options.h"
#include "internal/platform/base/context.h"
#include "internal/platform/base/error.h"

namespace tavo::encoder {

// The error of a link to a live HLS stream, which ffmpeg would follow for ever.
inline constexpr const char* kLiveStreamText = "这个链接是直播流（播放列表没有结束标记），无法下载完整视频";

// The error of a master playlist that names a master playlist again (itself, one that names it
// back, or any other): ffmpeg opens every playlist a master names, with no end, taking memory and
// sending requests as fast as it can.
inline constexpr const char* kNestedMasterText =
    "这个链接的主播放列表又列出了主播放列表（或它自己），无法下载";
// The error of a master playlist that names more playlists than any video has.
inline constexpr const char* kTooManyPlaylistsText = "这个链接的主播放列表列出的播放列表太多，无法下载";

// What one HLS playlist says: a media playlist is live without "#EXT-X-ENDLIST"; a master
// playlist names its variant and rendition playlists.
struct PlaylistKind {
  bool playlist = false;
  bool master = false;
  bool live = false;
  std::vector<std::string> children;  // as written, relative or absolute
};
PlaylistKind readPlaylist(std::string_view text);

// Reads the link's HLS playlist with the fetch's own client before ffmpeg does, and for a master
// every playlist it names (at most 64 different ones, else kTooManyPlaylistsText): fails with
// kLiveStreamText when one is live, and with kNestedMasterText when one is a master again.
// Anything that cannot be read or is no playlist passes: ffmpeg then decides, and its stall watch
// and memory limit still bound a stream that answers ffmpeg otherwise.
// The whole check ends within twice the stall window (a genuine master's playlists are small),
// else fails with a text that says how long it read.
Error refuseBadPlaylists(const Context::Ptr& ctx, const FetchOptions& o);

}  // namespace tavo::encoder
