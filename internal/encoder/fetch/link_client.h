#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "internal/platform/base/context.h"
#include "internal/platform/base/result.h"
#include "internal/platform/http/http_client.h"

namespace tavo::encoder {

// A GET to download a link; callbacks only ever see the final reply after redirects.
struct LinkRequest {
  std::string url;
  http::HttpHeaders headers;
  // The final reply's status and headers, with the link it came from.
  std::function<Error(const http::HttpResponse& head, const std::string& url)> onHeaders;
  // Receives the final body instead of the response (no cap then).
  std::function<Error(std::string_view chunk)> onData;
  std::int64_t maxBodyBytes = 64 << 20;
  bool truncateBody = false;
  // Each step fails with a Stalled error when it moves below one byte a second over this long;
  // 0 = no limit.
  std::chrono::milliseconds stallWindow{0};
};

// Payload of the error of a link request that stalled.
struct Stalled {};

// The final reply of a link request and the link it came from.
struct LinkResponse {
  http::HttpResponse response;
  std::string url;
};

// One of the two process-wide clients that download links (never server calls): follows
// redirects itself so that each step can be checked.
class LinkClient {
 public:
  struct Options {
    http::HttpClient::Options http;
    std::chrono::milliseconds headerTimeout{30000};
    int maxRedirects = 10;
  };

  // Public-only downloads: no proxy, every dialled address checked, at most 7 redirects.
  static Options publicOptions();
  // Every other download: environment proxies, at most 10 redirects.
  static Options plainOptions();
  static LinkClient& publicClient();
  static LinkClient& plainClient();

  explicit LinkClient(Options options);

  Result<LinkResponse> get(const Context::Ptr& ctx, const LinkRequest& request);

 private:
  Options options_;
  http::HttpClient http_;
};

}  // namespace tavo::encoder
