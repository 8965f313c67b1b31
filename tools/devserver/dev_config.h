#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/platform/base/result.h"

namespace tavo::devserver {

// One account: the session token (cookie tavo_session) and/or API key (X-API-Key) it answers to.
struct Account {
  std::string Name;
  std::string Session;
  std::string APIKey;
  std::vector<std::string> Permissions;
  // The uploader's login password; empty: the account cannot log in.
  std::string Password;

  template <class F>
  void fields(F& f) {
    f("name", Name);
    f("session", Session);
    f("api_key", APIKey);
    f("permissions", Permissions);
    f("password", Password);
  }
};

// What the link parser answers for one page link.
struct ParsedLink {
  std::string URL;
  std::string Title;

  template <class F>
  void fields(F& f) {
    f("url", URL);
    f("title", Title);
  }
};

// The stand-in's configuration file (JSON); every key is optional except the accounts.
struct DevConfig {
  std::vector<Account> Accounts;
  // The /api/local/config reply; "has_watermark_image" and "parse_enabled" follow the keys below.
  nlohmann::ordered_json Settings;
  std::string WatermarkImage;
  std::map<std::string, ParsedLink> Parse;
  // Where uploads land; empty: a fresh temporary folder removed at the end.
  std::string StorageDir;
  // Files served read-only at /media/<name> on the storage listener, for link jobs.
  std::string MediaDir;
  // false: uploads are counted, not written (benchmarks); nothing can then be verified.
  bool KeepFiles = true;
  // "storage": pre-signed addresses on the storage listener; "server": server paths that carry
  // the encoder's credentials.
  std::string SlotMode = "storage";
  std::string SlotMethod = "PUT";
  std::int64_t SlotTTL = 3600;
  int MissingStatus = 409;
  // Decode every completed package with ffmpeg and its key.
  bool Verify = true;
  std::string FFmpeg = "ffmpeg";
  // SO_RCVBUF of the storage listener in bytes, 0: the system's; small values make stalls quick.
  int StorageRecvBuffer = 0;
  std::int64_t ClaimTTL = 600;
  // The /api/categories items.
  nlohmann::ordered_json Categories =
      nlohmann::ordered_json::array({{{"id", 1}, {"name", "电影"}}, {{"id", 2}, {"name", "剧集"}}});

  template <class F>
  void fields(F& f) {
    f("accounts", Accounts);
    f("settings", Settings);
    f("watermark_image", WatermarkImage);
    f("parse", Parse);
    f("storage_dir", StorageDir);
    f("media_dir", MediaDir);
    f("keep_files", KeepFiles);
    f("slot_mode", SlotMode);
    f("slot_method", SlotMethod);
    f("slot_ttl", SlotTTL);
    f("missing_status", MissingStatus);
    f("verify", Verify);
    f("ffmpeg", FFmpeg);
    f("storage_recv_buffer", StorageRecvBuffer);
    f("claim_ttl", ClaimTTL);
    f("categories", Categories);
  }

  // A settings reply with a small ladder, for a config that names none.
  static nlohmann::ordered_json defaultSettings();
};

// Reads and checks a configuration file.
Result<DevConfig> loadDevConfig(const std::string& path);
// Checks a configuration made in code (tests) the same way.
Error checkDevConfig(DevConfig& config);

// The text of `tavo-devserver --help` after the flags: the file format with an example.
extern const char* const kConfigHelp;

}  // namespace tavo::devserver
