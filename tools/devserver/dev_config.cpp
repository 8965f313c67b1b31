/*
 * Loads and checks the development server's JSON configuration and holds its help text.
 * loadDevConfig reads the whole file, decodes it into a DevConfig and runs checkDevConfig. The
 * check rejects a config with no accounts, an account with neither session nor API key, and slot
 * modes or methods outside their two allowed values. It fills in default settings when none are
 * given. Each failure returns an Error whose message names the problem.
 */
#include "tools/devserver/dev_config.h"

#include <fstream>
#include <iterator>

#include "internal/platform/json/record_reader.h"

namespace tavo::devserver {

nlohmann::ordered_json DevConfig::defaultSettings() {
  // Used when the config gives no settings: three renditions with the lowest marked optional,
  // thumbnails on, and a watermark that is enabled but not applied in the player.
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
  // Comparisons are exact and case-sensitive, so "put" or "Storage" are rejected.
  if (c.SlotMode != "storage" && c.SlotMode != "server") return Error("slot_mode 只能是 storage 或 server");
  if (c.SlotMethod != "PUT" && c.SlotMethod != "POST") return Error("slot_method 只能是 PUT 或 POST");
  // Only a missing (null) settings value is replaced; any other non-object, such as an array, is
  // rejected on the next line.
  if (c.Settings.is_null()) c.Settings = DevConfig::defaultSettings();
  if (!c.Settings.is_object()) return Error("settings 必须是 JSON 对象");
  // A default Error is returned on success, which the callers' if-checks treat as no error.
  return {};
}

Result<DevConfig> loadDevConfig(const std::string& path) {
  // Binary mode reads the file byte for byte, without newline translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error("读不了配置文件 " + path);
  // The istreambuf_iterator pair reads the whole file into one string.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DevConfig c;
  // Decode errors get a prefix marking them as config-file errors; checking runs only on a config
  // that decoded.
  if (Error e = json::decodeText(text, c)) return Error::wrap("配置文件有误: ", e);
  if (Error e = checkDevConfig(c)) return e;
  return c;
}

// Help text for the config file and the control API. It says only accounts is required and gives
// each optional field with its meaning, such as storage and media folders, slot mode, method and
// lifetime, verification and claim lifetime. It also explains how the uploader logs in and how the
// encoder authenticates. Each /dev/ endpoint is listed with its request body, including the fault
// actions and their fields. It describes behaviour implemented in checkDevConfig, the route files
// and Accounts, so it must change along with them.
const char* const kConfigHelp = R"(
配置文件是一个 JSON 对象，只有 "accounts" 必填：

  {
    "accounts": [
      {"name": "dev", "session": "a-long-random-token", "api_key": "another-token",
       "permissions": ["video.media"]}
    ],
    "settings": { ……/api/local/config 的回复；不写就用一套小的默认清晰度…… },
    "watermark_image": "/path/to/logo.png",
    "parse": {"https://example.com/page": {"url": "https://cdn.example.com/v.mp4", "title": "t"}},
    "storage_dir": "",          上传的文件放在这里；空 = 临时文件夹，退出时删掉
    "media_dir": "",            这里的文件以 <storage>/media/<name> 提供（支持分段），给链接任务用
    "keep_files": true,         false = 只数上传的字节（跑基准用，不做核对）
    "slot_mode": "storage",     "server" = 上传地址是服务器路径，带着凭证上传
    "slot_method": "PUT",       或 "POST"
    "slot_ttl": 3600,           预签名上传地址的有效秒数（过期回 403）
    "missing_status": 409,      完成时还缺文件的回复状态码
    "verify": true,             用 ffmpeg 和发来的密钥解码每个完成的视频包来核对
    "ffmpeg": "ffmpeg",
    "storage_recv_buffer": 0,   存储端口的 SO_RCVBUF，0 = 系统默认
    "claim_ttl": 600,           查重占位不续期时保留的秒数
    "categories": [{"id": 1, "name": "电影"}]   /api/categories 的条目
  }

带 "password" 的账号可以在上传工具里登录（POST /api/login 设置 cookie
tavo_session=<session>）；这时 "permissions" 里要有 "video.upload"。

转码程序用 cookie tavo_session=<session> 或请求头 X-API-Key 认证。
权限 "video.media" 允许上传海报。

控制接口（在 API 端口上，只接受本机，不要凭证）：
  GET    /dev/log                      收到过的请求：端口、方法、路径、状态码、字节数
  DELETE /dev/log
  GET    /dev/connections              还开着的连接数（{"api":0,"storage":0}，不算这次请求
                                       自己）；停掉的客户端发来的请求都答完了才会是 0
  POST   /dev/faults                   加故障：{"faults":[{"path":"/u/*/720p/*","times":2,
                                       "action":"fail","status":503}]}
                                       action：fail（回 status 和 body）、drop（回 2xx，
                                       什么都不留）、delay（等 delay_ms 再回）、stall（停读
                                       请求体 delay_ms，然后断开）、close（不回就断开连接）、
                                       unauthorized（401）；"times" 0 = 每次都来；"path"
                                       可以带 "*"
  DELETE /dev/faults
  POST   /dev/session/expire           所有会话和密钥都回 401……
  POST   /dev/session/restore          ……直到恢复
  POST   /dev/slots/expire             已经发出的上传地址都回 403
  POST   /dev/storage/stop | start     停掉或重开存储端口（端口不变）
  GET    /dev/videos                   登记过的视频，连同文件和核对结果
  POST   /dev/library                  {"fingerprint":"…","title":"…"}：库里已有的视频
  远程设备（`tavo-encoder watch`）；"device" 为空或不写 = 下一个发心跳的设备：
  POST   /dev/device/tasks             {"device":"…","task":{"id":"t1","file":"a.mp4"}}（文件夹
                                       任务），{"kind":"url","url":"…","parse":true} 加
                                       "resolve":{"url":"…","title":"…"}，{"kind":"source",
                                       "src_vid":"…","ext":".mp4"}；或一次给 {"tasks":[…]}
  POST   /dev/device/previews          {"device":"…","file":"a.mp4"}：要一个预览
  POST   /dev/device/sources           {"vid":"abc123def456","path":"/file","cut_after":N,
                                       "cuts":1,"ignore_range":0,"wrong_start":0,
                                       "stalls":0}：一个源文件
  POST   /dev/device/disable           {"disabled":true}：心跳回 403
  GET    /dev/device                   每台设备最后一次心跳、任务报告、发出的预览
存储地址形如 /u/<vid>/<path>?expires=…&gen=…&sig=…。
验证通过的视频可以从 <storage>/play/<vid>/master.m3u8 播放（它的各个清晰度、分片和密钥）。
)";

}  // namespace tavo::devserver
