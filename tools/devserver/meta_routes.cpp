/*
 * Receives the collector's film records over HTTP and saves them into s.meta. The three /api/meta
 * routes are wrapped by guarded, which checks the permission and parses the JSON body before the
 * handler runs. Both ingest and person pass people through savePeople. Images arrive as Base64
 * fields, which withoutImage strips from each record and decodes. The /dev/meta routes are
 * registered on the server directly, with neither apiRoute nor the permission check.
 */
#include "tools/devserver/meta_routes.h"

#include <openssl/evp.h>

#include <regex>

#include "tools/devserver/route_support.h"

namespace tavo::devserver {
namespace {

using httplib::Request;
using httplib::Response;
using Json = nlohmann::ordered_json;

const char* const kPermission = "meta.manage";

bool plainID(const Json& v) {
  // Ids are strings of 3 to 12 digits, the same form the /dev/meta image route accepts.
  static const std::regex digits("[0-9]{3,12}");
  return v.is_string() && std::regex_match(v.get<std::string>(), digits);
}

bool looksLikeImage(const std::string& b) {
  // Checks the leading bytes against the PNG, JPEG, GIF and WebP signatures. For WebP, "RIFF" must
  // also be followed by "WEBP" at offset 8.
  auto starts = [&b](std::string_view magic) { return b.compare(0, magic.size(), magic) == 0; };
  return starts("\x89PNG") || starts("\xff\xd8\xff") || starts("GIF8") ||
         (starts("RIFF") && b.size() > 12 && b.compare(8, 4, "WEBP") == 0);
}

// The record without its image text; the decoded image in `image`, a warning when it is unusable.
Json withoutImage(const Json& record, const char* key, std::string& image, Json& warnings,
                  const std::string& what) {
  Json out = record;
  // A record without the key is returned as it is, with no warning and no image.
  if (!out.contains(key)) return out;
  std::optional<std::string> bytes =
      out[key].is_string() ? decodeBase64(out[key].get<std::string>()) : std::nullopt;
  if (bytes && looksLikeImage(*bytes))
    image = std::move(*bytes);
  else
    warnings.push_back(what + "的图片数据不对，没有保存");
  // The image field is removed whether or not it decoded, so undecodable text never reaches the
  // store.
  out.erase(key);
  return out;
}

// Saves each person with a usable id; counts people and photos.
void savePeople(DevState& s, const Json& people, int& saved, int& photos, Json& warnings) {
  if (!people.is_array()) return;
  for (const Json& p : people) {
    // A person without a usable id is skipped with a warning, and the others are still saved.
    if (!p.is_object() || !plainID(p.value("douban_id", Json()))) {
      warnings.push_back("有一位影人的编号不对，没有保存");
      continue;
    }
    std::string photo;
    Json record = withoutImage(p, "photo_b64", photo, warnings, "影人 " + p.value("name", std::string()));
    if (!photo.empty()) ++photos;
    s.meta.putPerson(p["douban_id"].get<std::string>(), record, std::move(photo));
    ++saved;
  }
}

ApiHandler guarded(std::function<void(const Request&, Response&, const Json&)> handler) {
  return [handler](const Request& req, Response& res, const Caller& caller) {
    if (!caller.can(kPermission)) return sendError(res, 403, "没有“采集和管理资料库”权限");
    std::optional<Json> body = jsonBody(req);
    if (!body) return sendError(res, 400, "请求不是 JSON 对象");
    handler(req, res, *body);
  };
}

void has(DevState& s, Response& res, const Json& body) {
  Json found = Json::object();
  // A missing ids field counts as an empty list and gives an empty has object. Only ids that are
  // found get a true entry, and non-string ids are ignored.
  const Json ids = body.value("ids", Json::array());
  if (!ids.is_array()) return sendError(res, 400, "ids 应该是列表");
  for (const Json& id : ids) {
    if (id.is_string() && s.meta.hasFilm(id.get<std::string>())) found[id.get<std::string>()] = true;
  }
  sendJSON(res, 200, {{"has", found}});
}

void ingest(DevState& s, const Request& req, Response& res, const Json& body) {
  const Json movie = body.value("movie", Json());
  if (!movie.is_object() || !plainID(movie.value("douban_id", Json())))
    return sendError(res, 400, "影片资料不对（缺少编号）");
  const std::string id = movie["douban_id"].get<std::string>();
  // An existing film is skipped unless the query has force=1, which stores it again over the old
  // record.
  if (req.get_param_value("force") != "1" && s.meta.hasFilm(id))
    return sendJSON(res, 200, {{"skipped", true}});
  Json warnings = Json::array();
  std::string poster;
  Json record = withoutImage(movie, "poster_b64", poster, warnings, "海报");
  const bool hasPoster = !poster.empty();
  int saved = 0, photos = 0;
  // The people are saved even when the film's poster is unusable; a bad image only adds a warning.
  savePeople(s, body.value("people", Json::array()), saved, photos, warnings);
  const bool created = s.meta.putFilm(id, std::move(record), std::move(poster));
  sendJSON(res, 200,
           {{"skipped", false},
            {"created", created},
            {"people", saved},
            {"photos", photos},
            {"poster", hasPoster},
            {"warnings", warnings}});
}

void person(DevState& s, Response& res, const Json& body) {
  Json warnings = Json::array();
  int saved = 0, photos = 0;
  savePeople(s, body.value("people", Json::array()), saved, photos, warnings);
  sendJSON(res, 200, {{"people", saved}, {"photos", photos}, {"warnings", warnings}});
}

}  // namespace

std::optional<std::string> decodeBase64(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  // EVP_DecodeBlock writes 3 bytes for every 4 characters, padding included. That is why the
  // length must be a multiple of 4 and the result is trimmed afterwards.
  std::string out(text.size() / 4 * 3, '\0');
  const int n =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  std::size_t padding = 0;
  if (text.back() == '=') ++padding;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
  // The decoder counts padding as zero bytes: 8 characters ending in "==" give n = 6 and padding
  // 2, leaving 4 bytes.
  out.resize(static_cast<std::size_t>(n) - padding);
  return out;
}

void installMetaRoutes(httplib::Server& server, DevState& s) {
  server.Post(
      "/api/meta/has",
      apiRoute(s, guarded([&s](const Request&, Response& res, const Json& body) { has(s, res, body); })));
  server.Post("/api/meta/ingest",
              apiRoute(s, guarded([&s](const Request& req, Response& res, const Json& body) {
                         ingest(s, req, res, body);
                       })));
  server.Post(
      "/api/meta/person",
      apiRoute(s, guarded([&s](const Request&, Response& res, const Json& body) { person(s, res, body); })));

  server.Get("/dev/meta", [&s](const Request&, Response& res) { sendJSON(res, 200, s.meta.listing()); });
  server.Delete("/dev/meta", [&s](const Request&, Response& res) {
    s.meta.clear();
    sendJSON(res, 200, Json::object());
  });
  // The first group picks films or people and the second the id. A stored image is sent as raw
  // bytes, and a missing or empty one answers 404.
  server.Get(R"(/dev/meta/(poster|photo)/([0-9]{3,12}))", [&s](const Request& req, Response& res) {
    std::optional<std::string> bytes = s.meta.image(req.matches[1], req.matches[2]);
    if (!bytes) return sendError(res, 404, "没有这张图片");
    res.set_content(*bytes, "application/octet-stream");
  });
}

}  // namespace tavo::devserver
