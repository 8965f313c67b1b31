/*
 * Creates an easy and a multi handle and frees whichever of them was created.
 */
#include "internal/platform/http/detail/curl_handle.h"

namespace tavo::http::detail {

CurlHandle::CurlHandle() : easy_(curl_easy_init()), multi_(curl_multi_init()) {}

CurlHandle::~CurlHandle() {
  if (easy_) curl_easy_cleanup(easy_);
  if (multi_) curl_multi_cleanup(multi_);
}

}  // namespace tavo::http::detail
