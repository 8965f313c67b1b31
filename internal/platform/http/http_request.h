#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "internal/platform/base/error.h"
#include "internal/platform/http/http_headers.h"
#include "internal/platform/http/http_response.h"
#include "internal/platform/http/request_body.h"
#include "internal/platform/http/transfer_progress.h"

namespace tavo::http {

// One HTTP request; callbacks run on the sending thread, and an error they return ends the
// transfer and is handed back by HttpClient::send unchanged.
struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  // With a body, or for POST/PUT/PATCH, Content-Length is always sent (0 without a body).
  std::optional<RequestBody> body;

  // Whole request, 0 = none (the context still bounds it).
  std::chrono::milliseconds timeout{0};
  // From the moment the request is sent to the reply's headers, 0 = none.
  std::chrono::milliseconds headerTimeout{0};

  // Cap on a kept body (0 = none): a longer one fails with kTooLarge, or is cut there with truncateBody.
  std::int64_t maxBodyBytes = 64 << 20;
  bool truncateBody = false;

  // Status and headers are known, before any byte of the body.
  std::function<Error(const HttpResponse& head)> onHeaders;
  // Receives the body instead of HttpResponse::body (no cap applies).
  std::function<Error(std::string_view chunk)> onData;
  // Called as bytes move and about twice a second while nothing moves: a watchdog's tick.
  std::function<Error(const TransferProgress& progress)> onProgress;
};

}  // namespace tavo::http
