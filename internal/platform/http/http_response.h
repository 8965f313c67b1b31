#pragma once

#include <string>

#include "internal/platform/http/http_headers.h"

namespace tavo::http {

// The final reply to one request (interim 1xx replies are skipped; a 3xx is a reply, not followed).
struct HttpResponse {
  int status = 0;
  HttpHeaders headers;
  // Empty when the request streamed the body through onData.
  std::string body;
  // The body was cut at the request's cap (only with truncateBody).
  bool truncated = false;
};

}  // namespace tavo::http
