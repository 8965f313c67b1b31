#pragma once

#include <string>
#include <string_view>

#include "internal/platform/base/error.h"

namespace tavo::http {

// The payload of every transport failure of HttpClient; find it with Error::find<HttpError>().
struct HttpError {
  enum class Kind {
    kCancelled,   // the request's context was cancelled (its error is the cause)
    kTimedOut,    // a time limit or the context's deadline passed
    kResolve,     // the host (or proxy) name did not resolve
    kConnect,     // no connection; refusedAddress is set when the connect hook refused it
    kTls,         // handshake or certificate failure
    kTooLarge,    // the reply body passed the request's cap
    kBadUrl,      // malformed URL or a scheme other than http/https
    kBadRequest,  // a header or method that cannot be sent as it stands
    kOther,
  };

  Kind kind = Kind::kOther;
  int curlCode = 0;
  // Numeric address (no port) that the connect hook refused.
  std::string refusedAddress;
  // libcurl's own words, for logs; never holds a URL's query string.
  std::string detail;

  // The Chinese text used when no better one is known.
  static std::string_view defaultMessage(Kind kind);
  // An error of this kind with `message` (the default text when empty) over an optional cause.
  static Error make(Kind kind, std::string message = {}, Error cause = {});
};

}  // namespace tavo::http
