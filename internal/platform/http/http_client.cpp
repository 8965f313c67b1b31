/*
 * Sends each request on a handle taken from a mutex-guarded idle list, or on a new one, and
 * returns it to the list afterwards if there is room. The lock covers only the list, so transfers
 * on different threads run at the same time.
 */
#include "internal/platform/http/http_client.h"

#include "internal/platform/http/detail/curl_handle.h"
#include "internal/platform/http/detail/transfer.h"
#include "internal/platform/http/http_error.h"
#include "internal/platform/http/http_global.h"

namespace tavo::http {

HttpClient::HttpClient() : HttpClient(Options{}) {}

HttpClient::HttpClient(Options options) : options_(std::move(options)) {
  httpGlobalInit();
}

HttpClient::~HttpClient() = default;

Result<HttpResponse> HttpClient::send(const Context::Ptr& ctx, const HttpRequest& request) {
  auto handle = acquire();
  // A handle that failed to create is not released; its unique_ptr frees it on return.
  if (!handle->ok()) return HttpError::make(HttpError::Kind::kOther, "无法创建网络连接句柄");
  Result<HttpResponse> result = detail::Transfer(*handle, options_, request, ctx).run();
  release(std::move(handle));
  return result;
}

std::unique_ptr<detail::CurlHandle> HttpClient::acquire() {
  {
    std::lock_guard lock(mu_);
    if (!idle_.empty()) {
      auto handle = std::move(idle_.back());
      idle_.pop_back();
      return handle;
    }
  }
  return std::make_unique<detail::CurlHandle>();
}

void HttpClient::release(std::unique_ptr<detail::CurlHandle> handle) {
  std::lock_guard lock(mu_);
  // A broken handle, or one that finds the list full, is freed together with its connections when
  // the unique_ptr goes out of scope.
  if (handle->ok() && idle_.size() < options_.maxIdleHandles) idle_.push_back(std::move(handle));
}

}  // namespace tavo::http
