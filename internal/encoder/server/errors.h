#pragma once

#include <string>
#include <vector>

#include "internal/platform/base/error.h"

namespace tavo::encoder {

// Payload of a non-success server reply: status (never read from the body), the server's text
// and the paths it has not received yet.
struct APIError {
  int Status = 0;
  std::string Msg;
  std::vector<std::string> Missing;

  template <class F>
  void fields(F& f) {
    f("error", Msg);
    f("missing", Missing);
  }

  // contract::kLoginExpired for 401, else "服务器返回 <status>：<Msg>".
  std::string text() const;
  // The error value carrying this payload.
  Error error() const;
};

// Payload of a duplicate check that said stop; its text is the server's message.
struct DuplicateStopError {
  std::string Kind;
  std::string Message;
};

// Payload of the device agent ending because the server disabled this computer.
struct DeviceDisabledError {};

// Payload of the device agent ending because the login expired.
struct LoginExpiredError {};

// A server reply refusing the request itself: a status from 400 to 499 other than 401 (the login)
// and 429 (too many requests, which says nothing about the request).
bool isRefusal(const Error& e);
// The same, read from the error's own payload only: a refusal that another failure wraps does not
// count (a job abandons its registered video only when the server refused the step itself).
bool isOwnRefusal(const Error& e);

}  // namespace tavo::encoder
