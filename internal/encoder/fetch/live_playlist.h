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

// What one HLS playlist says: a media playlist is live without "#EXT-X-ENDLIST"; a master
// playlist names its variant and rendition playlists.
struct PlaylistKind {
  bool playlist = false;
  bool master = false;
  bool live = false;
  std::vector<std::string> children;  // as written, relative or absolute
};
PlaylistKind readPlaylist(std::string_view text);

// Reads the link's HLS playlist (and up to 8 playlists a master names) with the fetch's own
// client and fails with kLiveStreamText when one is live. Anything that cannot be read or is no
// playlist passes: ffmpeg then decides, and its stall watch still ends a stream that stops.
Error refuseLiveStream(const Context::Ptr& ctx, const FetchOptions& o);

}  // namespace tavo::encoder
