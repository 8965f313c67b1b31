#include "tools/devserver/dev_config.h"

#include <fstream>
#include <iterator>

#include "internal/platform/json/record_reader.h"

namespace tavo::devserver {

nlohmann::ordered_json DevConfig::defaultSettings() {
  return nlohmann::ordered_json::parse(R"({
    "version": "devserver",
    "transcode": {"mode": "auto", "compress_level": "balanced", "crf": 23, "preset": "veryfast",
                  "hls_time": 4, "audio_bitrate": "128k", "hevc": false, "thumbs": true,
                  "renditions": [{"name": "1080p", "height": 1080, "bitrate": "5000k"},
                                 {"name": "720p", "height": 720, "bitrate": "2800k"},
                                 {"name": "480p", "height": 480, "bitrate": "1200k", "optional": true}]},
    "watermark": {"enabled": true, "player": false, "position": "top-right", "width_ratio": 0.12,
                  "opacity": 0.8, "margin": 16}
  })");
}

Error checkDevConfig(DevConfig& c) {
  if (c.Accounts.empty()) return Error("配置里没有账号（accounts）");
  for (const Account& a : c.Accounts)
    if (a.Session.empty() && a.APIKey.empty())
      return Error("账号 " + a.Name + " 既没有 session 也没有 api_key");
  if (c.SlotMode != "storage" && c.SlotMode != "server") return Error("slot_mode 只能是 storage 或 server");
  if (c.SlotMethod != "PUT" && c.SlotMethod != "POST") return Error("slot_method 只能是 PUT 或 POST");
  if (c.Settings.is_null()) c.Settings = DevConfig::defaultSettings();
  if (!c.Settings.is_object()) return Error("settings 必须是 JSON 对象");
  return {};
}

Result<DevConfig> loadDevConfig(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error("读不了配置文件 " + path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DevConfig c;
  if (Error e = json::decodeText(text, c)) return Error::wrap("配置文件有误: ", e);
  if (Error e = checkDevConfig(c)) return e;
  return c;
}

const char* const kConfigHelp = R"(
The configuration file is one JSON object. Only "accounts" is required:

  {
    "accounts": [
      {"name": "dev", "session": "a-long-random-token", "api_key": "another-token",
       "permissions": ["video.media"]}
    ],
    "settings": { ...the /api/local/config reply; a small default ladder when left out... },
    "watermark_image": "/path/to/logo.png",
    "parse": {"https://example.com/page": {"url": "https://cdn.example.com/v.mp4", "title": "t"}},
    "storage_dir": "",          uploads land here; empty = a temporary folder, removed at exit
    "media_dir": "",            files served at <storage>/media/<name> (with ranges), for link jobs
    "keep_files": true,         false = count uploaded bytes only (benchmarks, no verification)
    "slot_mode": "storage",     "server" = upload slots are server paths sent with credentials
    "slot_method": "PUT",       or "POST"
    "slot_ttl": 3600,           seconds a pre-signed slot stays valid (then 403)
    "missing_status": 409,      status of a completion that still misses files
    "verify": true,             decode each completed package with ffmpeg and the key sent
    "ffmpeg": "ffmpeg",
    "storage_recv_buffer": 0,   SO_RCVBUF of the storage listener, 0 = system default
    "claim_ttl": 600,           seconds a duplicate-check claim lives without renewal
    "categories": [{"id": 1, "name": "电影"}]   the /api/categories items
  }

An account with "password" can log in from the uploader (POST /api/login sets the cookie
tavo_session=<session>); "permissions" then needs "video.upload".

The encoder authenticates with the cookie tavo_session=<session> or the header X-API-Key.
The permission "video.media" allows poster uploads.

Control API (on the API listener, loopback only, no credentials):
  GET    /dev/log                      requests seen: listener, method, path, status, bytes
  DELETE /dev/log
  POST   /dev/faults                   add faults: {"faults":[{"path":"/u/*/720p/*","times":2,
                                       "action":"fail","status":503}]}
                                       actions: fail (status, body), drop (answer 2xx, keep
                                       nothing), delay (answer after delay_ms), stall (stop
                                       reading the body for delay_ms, then close), close
                                       (close the connection unanswered), unauthorized (401);
                                       "times" 0 = every time; "path" may hold "*"
  DELETE /dev/faults
  POST   /dev/session/expire           every session and key answers 401 ...
  POST   /dev/session/restore          ... until restored
  POST   /dev/slots/expire             every slot handed out so far answers 403
  POST   /dev/storage/stop | start     stop or restart the storage listener (same port)
  GET    /dev/videos                   registered videos with their files and verification
  POST   /dev/library                  {"fingerprint":"…","title":"…"}: a video already kept
  Remote devices (`tavo-encoder watch`); "device" empty or left out = whichever device beats next:
  POST   /dev/device/tasks             {"device":"…","task":{"id":"t1","file":"a.mp4"}} (folder
                                       task), {"kind":"url","url":"…","parse":true} with
                                       "resolve":{"url":"…","title":"…"}, {"kind":"source",
                                       "src_vid":"…","ext":".mp4"}; or {"tasks":[…]} at once
  POST   /dev/device/previews          {"device":"…","file":"a.mp4"}: ask for a preview
  POST   /dev/device/sources           {"vid":"abc123def456","path":"/file","cut_after":N,
                                       "cuts":1,"ignore_range":0,"wrong_start":0,
                                       "stalls":0}: a source file
  POST   /dev/device/disable           {"disabled":true}: heartbeats answer 403
  GET    /dev/device                   last heartbeat per device, task reports, previews sent
Storage addresses look like /u/<vid>/<path>?expires=…&gen=…&sig=….
A verified video plays from <storage>/play/<vid>/master.m3u8 (its renditions, segments and key).
)";

}  // namespace tavo::devserver
