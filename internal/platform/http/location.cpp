/*
 * Resolves a redirect target by loading the request URL into a libcurl URL handle and then setting
 * the Location on that same handle. This resolves a relative location against the first URL. Any
 * failure, including an empty location, becomes one kBadUrl error.
 */
#include "internal/platform/http/location.h"

#include <curl/curl.h>

#include <memory>

#include "internal/platform/http/http_error.h"

namespace tavo::http {

Result<std::string> resolveLocation(std::string_view requestUrl, std::string_view location) {
  auto bad = [] { return HttpError::make(HttpError::Kind::kBadUrl, "跳转地址格式不对"); };
  if (location.empty()) return bad();
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
  if (!u) return bad();
  // The same flags libcurl uses when it follows a Location itself: spaces and non-ASCII get encoded.
  const unsigned flags = CURLU_ALLOW_SPACE | CURLU_URLENCODE | CURLU_NON_SUPPORT_SCHEME;
  if (curl_url_set(u.get(), CURLUPART_URL, std::string(requestUrl).c_str(), flags) != CURLUE_OK ||
      curl_url_set(u.get(), CURLUPART_URL, std::string(location).c_str(), flags) != CURLUE_OK)
    return bad();
  char* out = nullptr;
  if (curl_url_get(u.get(), CURLUPART_URL, &out, 0) != CURLUE_OK) return bad();
  // curl_url_get allocates the text, so it is copied into a std::string before curl_free releases
  // it.
  std::string result = out;
  curl_free(out);
  return result;
}

}  // namespace tavo::http
