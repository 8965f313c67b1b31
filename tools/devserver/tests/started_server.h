#pragma once

#include <memory>
#include <vector>

#include "tools/devserver/dev_server.h"

namespace tavo::devserver {

// A stand-in started on free ports with these accounts; null when it does not start.
inline std::unique_ptr<DevServer> startedServer(std::vector<Account> accounts) {
  DevConfig config;
  config.Accounts = std::move(accounts);
  if (checkDevConfig(config)) return nullptr;
  auto server = std::make_unique<DevServer>(std::move(config));
  if (server->start()) return nullptr;
  return server;
}

}  // namespace tavo::devserver
