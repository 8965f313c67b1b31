/*
 * Serves the encoder's upload jobs over HTTP. A client registers a file list with init, gets
 * upload slots for its paths from init and sign, reports the end with complete, or gives up with
 * abort. All job routes share the DevState. Videos in s.store are read as copies through get and
 * changed in place only through store.with. s.duplicates answers precheck and learns the
 * fingerprint of each completed video. The sign, complete, abort and poster routes take the video
 * id from the first regex group of their path, and each checks that the caller owns the video
 * before acting.
 */
#include "tools/devserver/job_routes.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/devserver/package_verifier.h"
#include "tools/devserver/route_support.h"
#include "tools/devserver/upload_slots.h"

namespace tavo::devserver {
namespace {

using Json = nlohmann::ordered_json;
using httplib::Request;
using httplib::Response;

// A missing key and a non-string value both yield an empty string, so callers treat absent and
// wrongly typed fields alike.
std::string text(const Json& body, const char* key) {
  auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Drops only the last extension: "clip.final.mp4" gives "clip.final". A name with no dot, or whose
// only dot is the first character like ".mp4", comes back unchanged.
std::string stem(const std::string& filename) {
  std::size_t dot = filename.rfind('.');
  return dot == std::string::npos || dot == 0 ? filename : filename.substr(0, dot);
}

// The caller's own video that is still open for uploads, or an answered refusal.
std::optional<Video> openVideo(DevState& s, const Request& req, Response& res, const Caller& caller) {
  std::optional<Video> v = s.store.get(req.matches[1]);
  if (!v || v->Owner != caller.account->Name) {
    sendError(res, 404, "没有这个视频");
    return std::nullopt;
  }
  // An aborted video of the caller's answers 410, which is distinct from the 404 for a video that
  // is missing or belongs to someone else.
  if (v->Status == "aborted") {
    sendError(res, 410, "这个视频已经放弃");
    return std::nullopt;
  }
  return v;
}

void settings(DevState& s, Response& res) {
  // The configured settings are copied as they are. The two added flags only report whether a
  // watermark image and parse entries are configured, never their contents.
  Json reply = s.config.Settings;
  reply["has_watermark_image"] = !s.config.WatermarkImage.empty();
  reply["parse_enabled"] = !s.config.Parse.empty();
  sendJSON(res, 200, reply);
}

void watermark(DevState& s, Response& res) {
  std::ifstream in(s.config.WatermarkImage, std::ios::binary);
  // An empty path and a file that fails to open both answer 404. Otherwise the whole file is read
  // into memory and sent as raw bytes.
  if (s.config.WatermarkImage.empty() || !in) return sendError(res, 404, "服务器没有水印图片");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  res.set_content(bytes, "application/octet-stream");
}

void parse(DevState& s, const Request& req, Response& res) {
  auto body = jsonBody(req);
  if (!body) return sendError(res, 400, "请求不是 JSON 对象");
  auto it = s.config.Parse.find(text(*body, "url"));
  // An unknown link is not an error: it answers 200 with an empty url and title.
  if (it == s.config.Parse.end()) return sendJSON(res, 200, {{"url", ""}, {"title", ""}});
  sendJSON(res, 200, {{"url", it->second.URL}, {"title", it->second.Title}});
}

void precheck(DevState& s, const Request& req, Response& res) {
  auto body = jsonBody(req);
  if (!body) return sendError(res, 400, "请求不是 JSON 对象");
  sendJSON(res, 200, s.duplicates.answer(*body));
}

void init(DevState& s, const Request& req, Response& res, const Caller& caller) {
  auto body = jsonBody(req);
  if (!body) return sendError(res, 400, "请求不是 JSON 对象");
  auto files = body->find("files");
  // A missing, non-array or empty file list is refused before any video is created.
  if (files == body->end() || !files->is_array() || files->empty())
    return sendError(res, 400, "没有要上传的文件");
  Video v;
  for (const auto& f : *files) {
    std::string path = f.is_object() ? text(f, "path") : "";
    auto size = f.is_object() ? f.find("size") : f.end();
    // Each entry must be an object with an accepted package path and a non-negative integer size.
    // The first bad entry refuses the whole request, and nothing has been stored at that point.
    if (!VideoStore::packagePath(path) || size == f.end() || !size->is_number_integer() ||
        size->get<std::int64_t>() < 0)
      return sendError(res, 400, "文件清单里有不合法的条目: " + path);
    // A path listed twice keeps a single entry, with the size from its last listing.
    v.Files[path].Size = size->get<std::int64_t>();
  }
  v.Owner = caller.account->Name;
  v.Title = text(*body, "title");
  // With no title given, the upload's file name without its extension is used, e.g. "film.mkv"
  // becomes "film".
  if (v.Title.empty()) v.Title = stem(text(*body, "filename"));
  v.Fingerprint = text(*body, "fingerprint");
  v.ClientID = text(*body, "client_id");
  // The whole request body is kept as registered, including the fields already copied out above.
  v.Registration = *body;
  std::vector<std::string> paths;
  // The paths are collected before v is moved into the store, because v cannot be read after the
  // move.
  for (const auto& [path, f] : v.Files) paths.push_back(path);
  std::string vid = s.store.add(std::move(v));
  Json uploads = Json::array();
  for (const auto& path : paths) uploads.push_back(uploadSlot(s, vid, path));
  sendJSON(res, 200, {{"vid", vid}, {"uploads", uploads}});
}

void sign(DevState& s, const Request& req, Response& res, const Caller& caller) {
  std::optional<Video> v = openVideo(s, req, res, caller);
  if (!v) return;
  auto body = jsonBody(req);
  if (!body) return sendError(res, 400, "请求不是 JSON 对象");
  Json uploads = Json::array();
  auto paths = body->find("paths");
  // Without a paths array the reply is 200 with an empty uploads list.
  if (paths != body->end() && paths->is_array()) {
    for (const auto& p : *paths) {
      std::string path = p.is_string() ? p.get<std::string>() : "";
      // A path not registered at init refuses the whole request, and the slots already built for
      // earlier paths are not sent. A non-string entry is checked as an empty path.
      if (!v->Files.contains(path)) return sendError(res, 400, "不在登记的文件里: " + path);
      uploads.push_back(uploadSlot(s, v->VID, path));
    }
  }
  sendJSON(res, 200, {{"uploads", uploads}});
}

void complete(DevState& s, const Request& req, Response& res, const Caller& caller) {
  std::optional<Video> v = openVideo(s, req, res, caller);
  if (!v) return;
  auto body = jsonBody(req);
  if (!body) return sendError(res, 400, "请求不是 JSON 对象");
  // Completion needs every registered file. While any is missing, the reply uses the configured
  // MissingStatus, lists the missing paths, and nothing is changed.
  std::vector<std::string> missing = v->missing();
  if (!missing.empty()) {
    sendJSON(res, s.config.MissingStatus,
             {{"error", "还有 " + std::to_string(missing.size()) + " 个文件没有收到"}, {"missing", missing}});
    return;
  }
  bool verified = false;
  Json variants = body->contains("variants") ? (*body)["variants"] : Json();
  // Verification runs only when both Verify and KeepFiles are set. Otherwise the video completes
  // with Verified false.
  if (s.config.Verify && s.config.KeepFiles) {
    // The slots take nothing more while the files are checked, nor after they passed.
    std::string was;
    s.store.with(v->VID, [&](Video& stored) {
      was = stored.Status;
      if (stored.Status == "uploading") stored.Status = "verifying";
    });
    Error failed =
        PackageVerifier(s.config.FFmpeg).verify(s.store.folder(v->VID), variants, text(*body, "key_hex"));
    if (failed) {
      s.store.with(v->VID, [&](Video& stored) {
        stored.VerifyError = failed.message();
        // The old status is restored only if the video is still "verifying". A change made
        // meanwhile, such as an abort, is kept.
        if (stored.Status == "verifying") stored.Status = was;
      });
      return sendError(res, 422, "视频解码失败：" + failed.message());
    }
    verified = true;
  }
  // Both a passed check and no check at all end here. The status becomes "complete", any earlier
  // VerifyError is cleared, and variants are stored only when verified.
  s.store.with(v->VID, [&](Video& stored) {
    stored.Status = "complete";
    stored.Verified = verified;
    stored.VerifyError.clear();
    if (verified) stored.Variants = variants;
  });
  // Only a completed video's fingerprint and title are handed to the duplicate check.
  s.duplicates.keep(v->Fingerprint, v->Title);
  sendJSON(res, 200, {{"title", v->Title}});
}

void abort(DevState& s, const Request& req, Response& res, const Caller& caller) {
  std::optional<Video> v = s.store.get(req.matches[1]);
  if (!v || v->Owner != caller.account->Name) return sendError(res, 404, "没有这个视频");
  // The status is marked first and the folder removed after. A failed removal is ignored and still
  // answers 200, as does aborting a video that is already aborted.
  s.store.with(v->VID, [](Video& stored) { stored.Status = "aborted"; });
  std::error_code ignored;
  std::filesystem::remove_all(s.store.folder(v->VID), ignored);
  sendJSON(res, 200, Json::object());
}

void poster(DevState& s, const Request& req, Response& res, const Caller& caller) {
  if (!caller.can("video.media")) return sendError(res, 403, "没有上传海报的权限");
  std::optional<Video> v = s.store.get(req.matches[1]);
  if (!v || v->Owner != caller.account->Name || v->Status == "aborted")
    return sendError(res, 404, "没有这个视频");
  // The limit is 10 << 20 bytes, i.e. 10,485,760 (10 MiB); a larger body answers 413.
  if (req.body.size() > (10u << 20)) return sendError(res, 413, "图片太大");
  std::string type = req.get_header_value("Content-Type");
  if (!type.starts_with("image/")) return sendError(res, 415, "不是图片");
  s.store.with(v->VID, [&](Video& stored) {
    stored.PosterType = type;
    // Only the content type and size are recorded; the image bytes themselves are not kept.
    stored.PosterBytes = static_cast<std::int64_t>(req.body.size());
  });
  sendJSON(res, 200, Json::object());
}

}  // namespace

void installJobRoutes(httplib::Server& server, DevState& s) {
  // Every route goes through apiRoute, which hands each handler a Caller. The regex paths capture
  // the video id as the first match.
  server.Get("/api/local/config",
             apiRoute(s, [&s](const Request&, Response& res, const Caller&) { settings(s, res); }));
  server.Get("/api/local/watermark",
             apiRoute(s, [&s](const Request&, Response& res, const Caller&) { watermark(s, res); }));
  server.Post("/api/local/parse",
              apiRoute(s, [&s](const Request& req, Response& res, const Caller&) { parse(s, req, res); }));
  server.Post("/api/local/precheck",
              apiRoute(s, [&s](const Request& req, Response& res, const Caller&) { precheck(s, req, res); }));
  server.Post("/api/local/init", apiRoute(s, [&s](const Request& req, Response& res, const Caller& c) {
                init(s, req, res, c);
              }));
  server.Post(R"(/api/local/([^/]+)/sign)", apiRoute(s, [&s](const Request& req, Response& res,
                                                             const Caller& c) { sign(s, req, res, c); }));
  server.Post(
      R"(/api/local/([^/]+)/complete)",
      apiRoute(s, [&s](const Request& req, Response& res, const Caller& c) { complete(s, req, res, c); }));
  server.Post(R"(/api/local/([^/]+)/abort)", apiRoute(s, [&s](const Request& req, Response& res,
                                                              const Caller& c) { abort(s, req, res, c); }));
  server.Put(R"(/api/videos/([^/]+)/poster)", apiRoute(s, [&s](const Request& req, Response& res,
                                                               const Caller& c) { poster(s, req, res, c); }));
}

}  // namespace tavo::devserver
