#include "internal/encoder/fetch/live_playlist.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "internal/app/unicode_text.h"
#include "internal/encoder/fetch/link_get.h"
#include "internal/platform/http/location.h"

namespace tavo::encoder {
namespace {

constexpr std::int64_t kMaxPlaylistBytes = 8 << 20;
// More renditions than any genuine master has (video, sound and subtitle playlists together).
constexpr std::size_t kMaxChildren = 64;

// The URI="…" attribute of an #EXT-X-MEDIA line, or empty.
std::string uriAttribute(std::string_view line) {
  std::size_t at = line.find("URI=\"");
  if (at == std::string_view::npos) return {};
  at += 5;
  std::size_t end = line.find('"', at);
  return end == std::string_view::npos ? std::string() : std::string(line.substr(at, end - at));
}

struct Fetched {
  std::string text;
  std::string url;
};

// The playlist at `url`, or nothing when it cannot be read.
std::optional<Fetched> get(const Context::Ptr& ctx, const FetchOptions& o, const std::string& url) {
  LinkRequest req;
  req.maxBodyBytes = kMaxPlaylistBytes;
  auto reply = linkGet(ctx, o, url, std::move(req), "");
  if (!reply.ok() || reply->response.status < 200 || reply->response.status > 299) return std::nullopt;
  return Fetched{std::move(reply->response.body), reply->url};
}

std::string slowPlaylistsText(std::chrono::milliseconds limit) {
  const auto seconds =
      std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::seconds>(limit).count());
  return "这个链接的播放列表 " + std::to_string(seconds) + " 秒内没有读完，无法下载";
}

}  // namespace

PlaylistKind readPlaylist(std::string_view text) {
  PlaylistKind k;
  text = app::trimUnicodeSpace(text);
  if (!text.starts_with("#EXTM3U")) return k;
  k.playlist = true;
  bool ended = false, variantNext = false;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = app::trimUnicodeSpace(text.substr(0, nl));
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (line.starts_with("#EXT-X-ENDLIST")) ended = true;
    if (line.starts_with("#EXT-X-STREAM-INF")) {
      k.master = true;
      variantNext = true;
    } else if (line.starts_with("#EXT-X-MEDIA:")) {
      if (std::string uri = uriAttribute(line); !uri.empty()) k.children.push_back(uri);
    } else if (variantNext && !line.empty() && !line.starts_with("#")) {
      k.children.emplace_back(line);
      variantNext = false;
    }
  }
  k.live = !k.master && !ended;
  return k;
}

Error refuseBadPlaylists(const Context::Ptr& job, const FetchOptions& o) {
  // Each read ends under the stall rule alone, which a site sending a few bytes a second passes:
  // the check as a whole ends too, and what it could not read is not handed to ffmpeg either.
  const auto limit = o.StallWindow * 2;
  auto ctx = limit.count() > 0 ? Context::withTimeout(job, limit) : job;
  auto stopped = [&] { return job->done() ? job->err() : Error(slowPlaylistsText(limit)); };
  auto top = get(ctx, o, o.URL);
  if (ctx->done()) return stopped();
  if (!top) return {};
  PlaylistKind kind = readPlaylist(top->text);
  if (kind.live) return Error(kLiveStreamText);
  if (!kind.master) return {};
  std::set<std::string> urls;
  for (const std::string& child : kind.children) {
    auto url = http::resolveLocation(top->url, child);
    if (!url.ok()) continue;
    if (*url == top->url || *url == o.URL) return Error(kNestedMasterText);
    urls.insert(*url);
  }
  if (urls.size() > kMaxChildren) return Error(kTooManyPlaylistsText);
  for (const std::string& url : urls) {
    auto variant = get(ctx, o, url);
    if (ctx->done()) return stopped();
    if (!variant) continue;
    PlaylistKind inner = readPlaylist(variant->text);
    if (inner.master) return Error(kNestedMasterText);
    if (inner.live) return Error(kLiveStreamText);
  }
  return {};
}

}  // namespace tavo::encoder
