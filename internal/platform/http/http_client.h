#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "internal/platform/base/context.h"
#include "internal/platform/base/result.h"
#include "internal/platform/http/http_request.h"
#include "internal/platform/http/http_response.h"
#include "internal/platform/http/proxy_config.h"

namespace tavo::http {

namespace detail {
class CurlHandle;
}  // namespace detail

// An HTTP/HTTPS client on libcurl with its own connection pool; send() may be called from many
// threads at once and it must outlive them. Redirects are never followed: a 3xx comes back as the response.
class HttpClient {
 public:
  // Sees the numeric address of every connection attempt (the proxy's when one is used); a returned
  // error refuses it. Called on the sending threads, so it must be thread-safe.
  using ConnectHook = std::function<Error(const std::string& ip, int port)>;

  // Settings fixed for the life of a client.
  struct Options {
    // Also covers the TLS handshake.
    std::chrono::milliseconds connectTimeout{15000};
    // Proxy rules; nullopt connects directly whatever the environment says.
    std::optional<ProxyConfig> proxy = ProxyConfig::fromEnvironment();
    ConnectHook connectHook;
    // Handles kept between requests; each keeps its own idle connections.
    std::size_t maxIdleHandles = 16;
  };

  HttpClient();
  explicit HttpClient(Options options);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends one request and waits for its reply; failures carry an HttpError (or a callback's own error).
  Result<HttpResponse> send(const Context::Ptr& ctx, const HttpRequest& request);

 private:
  std::unique_ptr<detail::CurlHandle> acquire();
  void release(std::unique_ptr<detail::CurlHandle> handle);

  Options options_;
  std::mutex mu_;
  std::vector<std::unique_ptr<detail::CurlHandle>> idle_;
};

}  // namespace tavo::http
