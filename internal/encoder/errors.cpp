/*
 * Turns a server's error reply into its shown text and a typed Error, and sorts out which replies
 * count as refusals.
 */
#include "internal/encoder/errors.h"

namespace tavo::encoder {

std::string APIError::text() const {
  // A 401 always reads as the login-expired text, whatever message the server sent.
  if (Status == 401) return kLoginExpired;
  return "服务器返回 " + std::to_string(Status) + "：" + Msg;
}

Error APIError::error() const {
  return Error::typed(text(), *this);
}

// Only 4xx statuses other than 401 and 429 count: 404 gives true, while 401, 429, 500 or an error
// with no APIError give false.
bool isRefusal(const Error& e) {
  const APIError* api = e.find<APIError>();
  return api && api->Status >= 400 && api->Status <= 499 && api->Status != 401 && api->Status != 429;
}

}  // namespace tavo::encoder
