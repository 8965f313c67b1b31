#pragma once

#include <string>
#include <string_view>

#include "internal/platform/base/result.h"

namespace tavo::http {

// The absolute URL a redirect's Location names, resolved against the URL that was requested
// (for callers that follow redirects themselves).
Result<std::string> resolveLocation(std::string_view requestUrl, std::string_view location);

}  // namespace tavo::http
