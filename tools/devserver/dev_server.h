#pragma once

#include <memory>
#include <string>

#include "tools/devserver/dev_config.h"
#include "tools/devserver/dev_state.h"

namespace tavo::devserver {

// The stand-in video server: an API listener and a separate storage listener on 127.0.0.1.
// Tests link it and start it on port 0; the program tavo-devserver runs the same class.
class DevServer {
 public:
  explicit DevServer(DevConfig config);
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Port 0 picks a free port.
  Error start(int apiPort = 0, int storagePort = 0);
  void stop();

  std::string apiURL() const;
  std::string storageURL() const;
  // The stand-in's state: faults, request log, videos, accounts (for tests and the control API).
  DevState& state() { return *state_; }

 private:
  std::string owned_root_;  // a temporary storage folder made here and removed at the end
  std::unique_ptr<DevState> state_;
  std::unique_ptr<Listener> api_;
  std::unique_ptr<Listener> storage_;
};

}  // namespace tavo::devserver
