#pragma once

#include <curl/curl.h>

namespace tavo::http::detail {

// One easy handle inside its own multi handle: the multi keeps the connections between requests
// and lets another thread wake a waiting transfer at once (cancellation).
class CurlHandle {
 public:
  CurlHandle();
  ~CurlHandle();
  CurlHandle(const CurlHandle&) = delete;
  CurlHandle& operator=(const CurlHandle&) = delete;

  bool ok() const { return easy_ && multi_; }
  CURL* easy() const { return easy_; }
  CURLM* multi() const { return multi_; }

 private:
  CURL* easy_;
  CURLM* multi_;
};

}  // namespace tavo::http::detail
