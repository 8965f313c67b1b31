/*
 * Runs libcurl's global setup once through std::call_once; every later call returns that first
 * call's result.
 */
#include "internal/platform/http/http_global.h"

#include <curl/curl.h>

#include <mutex>

namespace tavo::http {

bool httpGlobalInit() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ok;
}

}  // namespace tavo::http
