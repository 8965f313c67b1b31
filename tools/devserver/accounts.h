#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

#include "tools/devserver/dev_config.h"

namespace tavo::devserver {

// Who a request speaks for: the account and the form of credentials it used.
struct Caller {
  const Account* account = nullptr;
  std::string how;  // "session" or "api_key"
  bool can(const std::string& permission) const;
};

// The configured accounts and the switch that ends every session at once.
class Accounts {
 public:
  explicit Accounts(const std::vector<Account>& accounts) : accounts_(accounts) {}

  // The caller named by X-API-Key (tried first) or the cookie tavo_session; none while expired.
  std::optional<Caller> identify(const httplib::Request& req) const;
  void expire(bool expired) { expired_ = expired; }

 private:
  const std::vector<Account>& accounts_;
  std::atomic<bool> expired_{false};
};

}  // namespace tavo::devserver
