/*
 * Parses HTTP dates with libcurl's curl_getdate.
 */
#include "internal/platform/http/http_date.h"

#include <curl/curl.h>

#include <string>

namespace tavo::http {

std::optional<std::int64_t> parseHttpDate(std::string_view text) {
  // An embedded NUL is rejected, because the C string would end there and only a prefix would be
  // parsed.
  if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string copy(text);
  const time_t t = curl_getdate(copy.c_str(), nullptr);
  if (t == static_cast<time_t>(-1)) return std::nullopt;
  return static_cast<std::int64_t>(t);
}

}  // namespace tavo::http
