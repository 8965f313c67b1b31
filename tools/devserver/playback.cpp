/*
 * Serves a verified video's HLS package over HTTP: a master playlist built on the fly from the
 * video's variant list, and every other file read whole from the store's folder for that video.
 * masterPlaylist and playbackFile both skip any variant or path that VideoStore::packagePath
 * rejects, so a name that reaches a URL or the disk stays inside the video. The route checks
 * Verified first, answers master.m3u8 without touching disk, and maps every other path through
 * playbackFile before reading it. An unknown variant, an unverified video and an unreadable file
 * all answer 404.
 */
#include "tools/devserver/playback.h"

#include "internal/platform/base/file_io.h"
#include "tools/devserver/route_support.h"

namespace tavo::devserver {
namespace {

using httplib::Request;
using httplib::Response;

// The type comes from the extension alone; anything unrecognised, such as a key file, goes out as
// octet-stream.
std::string contentType(const std::string& path) {
  if (path.ends_with(".m3u8")) return "application/vnd.apple.mpegurl";
  if (path.ends_with(".ts")) return "video/mp2t";
  if (path.ends_with(".m4s") || path.ends_with(".mp4")) return "video/mp4";
  return "application/octet-stream";
}

// A variant name becomes exactly one folder level, so it must be non-empty, hold no slash and pass
// the store's path rule: "720p" passes, "" and "720p/x" do not.
bool plainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && VideoStore::packagePath(name);
}

}  // namespace

std::string masterPlaylist(const nlohmann::ordered_json& variants) {
  std::string out = "#EXTM3U\n#EXT-X-VERSION:3\n";
  // Input that is not an array yields only the two header lines, a playlist with no streams.
  if (!variants.is_array()) return out;
  for (const auto& v : variants) {
    std::string name = v.value("name", "");
    if (!plainName(name)) continue;
    // BANDWIDTH defaults to 0 and is always written; the other attributes appear only when
    // positive or usable. Example: bandwidth 2500000, width 1280, height 720 gives
    // "#EXT-X-STREAM-INF:BANDWIDTH=2500000,RESOLUTION=1280x720".
    std::string inf = "#EXT-X-STREAM-INF:BANDWIDTH=" + std::to_string(v.value("bandwidth", std::int64_t{0}));
    if (std::int64_t avg = v.value("avg_bandwidth", std::int64_t{0}); avg > 0)
      inf += ",AVERAGE-BANDWIDTH=" + std::to_string(avg);
    std::int64_t w = v.value("width", std::int64_t{0}), h = v.value("height", std::int64_t{0});
    if (w > 0 && h > 0) inf += ",RESOLUTION=" + std::to_string(w) + "x" + std::to_string(h);
    // A quote would end the attribute early; such a string is left out.
    if (std::string codecs = v.value("codecs", ""); !codecs.empty() && codecs.find('"') == std::string::npos)
      inf += ",CODECS=\"" + codecs + "\"";
    out += inf + "\n" + name + "/index.m3u8\n";
  }
  return out;
}

std::optional<std::string> playbackFile(const VideoStore& store, const Video& video,
                                        const std::string& path) {
  // Status must also be "complete"; the route checks only Verified, so this is where an unfinished
  // package is refused.
  if (!video.Verified || video.Status != "complete" || !VideoStore::packagePath(path)) return std::nullopt;
  std::size_t slash = path.find('/');
  // Exactly one slash is allowed: "720p/seg_000.ts" passes, while "master.m3u8" and "720p/a/b.ts"
  // are refused.
  if (slash == std::string::npos || path.find('/', slash + 1) != std::string::npos) return std::nullopt;
  std::string folder = path.substr(0, slash);
  if (!video.Variants.is_array()) return std::nullopt;
  for (const auto& v : video.Variants)
    if (v.value("name", "") == folder) return store.fileOnDisk(video.VID, path);
  return std::nullopt;
}

void installPlaybackRoutes(httplib::Server& server, DevState& s) {
  server.Get(R"(/play/([^/]+)/(.+))", [&s](const Request& req, Response& res) {
    // matches[1] can hold no slash, while matches[2] takes the rest of the path, slashes included.
    std::optional<Video> v = s.store.get(req.matches[1]);
    std::string path = req.matches[2];
    if (!v || !v->Verified) return sendError(res, 404, "没有这个已验证的视频");
    // The master playlist is served for any verified video whatever its Status, unlike the files
    // below.
    if (path == "master.m3u8")
      return res.set_content(masterPlaylist(v->Variants), "application/vnd.apple.mpegurl");
    std::optional<std::string> file = playbackFile(s.store, *v, path);
    if (!file) return sendError(res, 404, "没有这个文件");
    Result<std::string> data = readFile(*file);
    if (!data) return sendError(res, 404, "没有这个文件");
    res.set_content(*data, contentType(path));
  });
}

}  // namespace tavo::devserver
