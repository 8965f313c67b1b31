/*
 * Describes where and how a client uploads one registered file. The content type is chosen by
 * extension, and the URL either goes through the API server or points at the storage server with a
 * signed query. uploadSlot calls contentTypeFor once, so the signed grant and the returned
 * Content-Type header carry the same type.
 */
#include "tools/devserver/upload_slots.h"

#include "internal/platform/base/url_escape.h"

namespace tavo::devserver {

// Suffixes are matched case-sensitively, so "seg.TS" and any ".m3u8" fall through to
// application/octet-stream.
std::string contentTypeFor(const std::string& path) {
  auto ends = [&](const char* ext) { return path.ends_with(ext); };
  if (ends(".ts")) return "video/mp2t";
  if (ends(".m4s")) return "video/iso.segment";
  if (ends(".mp4")) return "video/mp4";
  if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
  return "application/octet-stream";
}

nlohmann::ordered_json uploadSlot(DevState& s, const std::string& vid, const std::string& path) {
  std::string type = contentTypeFor(path);
  std::string url;
  if (s.config.SlotMode == "server") {
    url = "/api/local/" + vid + "/upload/" + pathEscape(path, true);
  } else {
    url = "http://127.0.0.1:" + std::to_string(s.storage->port()) + "/u/" + vid + "/" +
          pathEscape(path, true) + "?" + s.signer.sign(SlotGrant{s.config.SlotMethod, vid, path, type});
  }
  return {
      {"path", path}, {"url", url}, {"method", s.config.SlotMethod}, {"headers", {{"Content-Type", type}}}};
}

}  // namespace tavo::devserver
