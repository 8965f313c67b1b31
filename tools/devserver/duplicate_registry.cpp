/*
 * Answers duplicate prechecks from two maps under one mutex: kept fingerprints with their titles,
 * and per-fingerprint claims naming a client and an expiry. A release drops the caller's own
 * claim. Otherwise a kept file stops the job, a live claim by another client gives a warning, and
 * the caller's claim is then recorded or refreshed.
 */
#include "tools/devserver/duplicate_registry.h"

namespace tavo::devserver {
namespace {

// A missing key or a value of the wrong type gives the fallback, so a string "true" for release
// counts as false.
template <class T>
T value(const nlohmann::ordered_json& body, const char* key, T fallback) {
  auto it = body.find(key);
  if (it == body.end()) return fallback;
  try {
    return it->get<T>();
  } catch (...) {
    return fallback;
  }
}

nlohmann::ordered_json reply(const std::string& action, const std::string& message, const std::string& kind) {
  return {{"action", action}, {"message", message}, {"stop_kind", kind}};
}

}  // namespace

void DuplicateRegistry::keep(const std::string& fingerprint, const std::string& title) {
  std::lock_guard lock(mu_);
  if (!fingerprint.empty()) library_[fingerprint] = title;
}

nlohmann::ordered_json DuplicateRegistry::answer(const nlohmann::ordered_json& body) {
  auto fp = value<std::string>(body, "fingerprint", "");
  auto client = value<std::string>(body, "client_id", "");
  std::lock_guard lock(mu_);
  // An empty fingerprint is always "ok" and records nothing.
  if (fp.empty()) return reply("ok", "", "");
  auto now = std::chrono::steady_clock::now();

  if (value<bool>(body, "release", false)) {
    auto it = claims_.find(fp);
    // Only the client holding the claim removes it; any other release still answers "ok".
    if (it != claims_.end() && it->second.clientID == client) claims_.erase(it);
    return reply("ok", "", "");
  }
  bool renew = value<bool>(body, "renew", false);
  auto kept = library_.find(fp);
  // Force skips a kept file only on a first check: a renewal stops even when forced.
  if (kept != library_.end() && (renew || !value<bool>(body, "force", false)))
    return reply("stop", "影片库里已经有这个文件：《" + kept->second + "》", "exists");

  nlohmann::ordered_json out = reply("ok", "", "");
  auto claim = claims_.find(fp);
  // No warning for an expired claim, a renewal or the same client.
  if (!renew && claim != claims_.end() && claim->second.until > now && claim->second.clientID != client)
    out = reply("warn", "另一台电脑（" + claim->second.clientName + "）也在处理这个文件", "");
  // Recorded even after a warning, so the latest caller takes the claim over; with ClaimTTL 600 it
  // lasts until now + 10 minutes.
  claims_[fp] = Claim{client, value<std::string>(body, "client_name", ""), now + ttl_};
  return out;
}

}  // namespace tavo::devserver
