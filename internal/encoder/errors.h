#pragma once

#include <string>
#include <vector>

namespace tavo::encoder {

// Payload of a non-success server reply: status, ready-to-show message, missing paths.
struct APIError {
  int Status = 0;
  std::string Message;
  std::vector<std::string> Missing;
};

// Payload of a duplicate check that said stop.
struct DuplicateStopError {
  std::string Kind;
  std::string Message;
};

// Payload of the device agent ending because the server disabled this computer.
struct DeviceDisabledError {};

// Payload of the device agent ending because the login expired.
struct LoginExpiredError {};

}  // namespace tavo::encoder
