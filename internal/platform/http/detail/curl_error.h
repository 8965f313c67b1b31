#pragma once

#include <curl/curl.h>

#include <string_view>

#include "internal/platform/base/error.h"

namespace tavo::http::detail {

// Turns a failed libcurl transfer into an HttpError; `connected` tells a connect time-out from a slow reply.
Error curlError(CURLcode code, std::string_view errorBuffer, bool connected);

}  // namespace tavo::http::detail
