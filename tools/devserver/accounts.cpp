/*
 * Identifies the account behind a request from the configured list. An X-API-Key header is checked
 * first, and a tavo_session cookie otherwise, with every secret compared through CRYPTO_memcmp.
 * While expire(true) is in force, no request is identified.
 */
#include "tools/devserver/accounts.h"

#include <openssl/crypto.h>

#include <algorithm>

namespace tavo::devserver {
namespace {

// Constant-time comparison, so the stand-in does not teach timing leaks by example.
bool sameSecret(const std::string& a, const std::string& b) {
  // An empty secret never matches, so an account lacking a session or key cannot be reached with
  // an empty cookie or header.
  return !a.empty() && a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string cookieValue(const std::string& header, std::string_view name) {
  std::size_t pos = 0;
  while (pos < header.size()) {
    std::size_t end = header.find(';', pos);
    if (end == std::string::npos) end = header.size();
    std::string_view part(header.data() + pos, end - pos);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    // Requires the exact name followed by '=': in "a=1; tavo_session=xyz" the second part, leading
    // space removed, yields xyz, while "tavo_sessionx=1" does not match.
    if (part.size() > name.size() && part.substr(0, name.size()) == name && part[name.size()] == '=')
      return std::string(part.substr(name.size() + 1));
    pos = end + 1;
  }
  return {};
}

}  // namespace

bool Caller::can(const std::string& permission) const {
  const auto& p = account->Permissions;
  return std::find(p.begin(), p.end(), permission) != p.end();
}

std::optional<Caller> Accounts::identify(const httplib::Request& req) const {
  if (expired_) return std::nullopt;
  std::string key = req.get_header_value("X-API-Key");
  if (!key.empty()) {
    for (const Account& a : accounts_)
      if (sameSecret(a.APIKey, key)) return Caller{&a, "api_key"};
    // A key that is present but wrong fails outright instead of falling back to the cookie.
    return std::nullopt;
  }
  std::string session = cookieValue(req.get_header_value("Cookie"), "tavo_session");
  for (const Account& a : accounts_)
    if (sameSecret(a.Session, session)) return Caller{&a, "session"};
  return std::nullopt;
}

}  // namespace tavo::devserver
