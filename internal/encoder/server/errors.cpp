/*
 * Builds the error text and value from a server error payload and classifies refusals. isRefusal
 * uses find, which also looks through wrapped errors. isOwnRefusal reads only the error's own
 * payload.
 */
#include "internal/encoder/server/errors.h"

#include "internal/app/contract/encoder_contract.h"

namespace tavo::encoder {

std::string APIError::text() const {
  if (Status == 401) return std::string(contract::kLoginExpired);
  return "服务器返回 " + std::to_string(Status) + "：" + Msg;
}

Error APIError::error() const {
  return Error::typed(text(), *this);
}

namespace {

bool refuses(const APIError* api) {
  // Statuses 400 to 499 count, except 401 and 429.
  return api && api->Status >= 400 && api->Status <= 499 && api->Status != 401 && api->Status != 429;
}

}  // namespace

bool isRefusal(const Error& e) {
  return refuses(e.find<APIError>());
}

bool isOwnRefusal(const Error& e) {
  return refuses(e.payload<APIError>());
}

}  // namespace tavo::encoder
