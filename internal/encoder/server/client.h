#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "internal/platform/base/context.h"
#include "internal/platform/base/result.h"
#include "internal/platform/http/http_client.h"
#include "internal/platform/json/record_reader.h"

namespace tavo::encoder {

// A request body: a JSON object written compactly, keys as the tree orders them.
using Body = std::optional<nlohmann::ordered_json>;

// The encoder's server client: the server's address, the credentials and the job's connection
// pool. It holds nothing that changes, so every worker of a job shares one.
class Client {
 public:
  std::string Server;
  std::string Session;
  // Wins over the session when both are set.
  std::string APIKey;
  std::shared_ptr<http::HttpClient> HTTP;
  // 0: a reply is cut at kMaxReplyBytes and what was read is decoded. Above 0: a success reply
  // longer than this is refused undecoded (an http::HttpError of kind kTooLarge), for calls whose
  // replies are known to be small; an error reply is cut there and keeps its status.
  std::int64_t maxReplyBytes = 0;

  static constexpr std::int64_t kMaxReplyBytes = std::int64_t{64} << 20;
  static constexpr std::chrono::seconds kCallTimeout{600};

  // Adds the credentials and the User-Agent to one request.
  void auth(http::HttpHeaders& headers) const;
  // The server's address without one trailing "/", followed by `path`.
  std::string url(std::string_view path) const;

  // One JSON call. A 2xx reply is handed to `decode` (none: the reply is not read); any other
  // status becomes an APIError; a transport failure "连接服务器失败: …" over its cause.
  Error Do(const Context::Ptr& ctx, const std::string& method, const std::string& path, const Body& body,
           const std::function<Error(std::string_view)>& decode) const;

  // The same, decoding the reply into `result` (an empty or malformed reply fails the call).
  template <class T>
  Error Do(const Context::Ptr& ctx, const std::string& method, const std::string& path, const Body& body,
           T& result) const {
    return Do(ctx, method, path, body, [&result](std::string_view reply) -> Error {
      if (Error e = json::decodeText(reply, result)) return Error::wrap("服务器的回复看不懂: ", e);
      return {};
    });
  }
};

// The job's connection pool for `workers` upload workers: direct or through the environment's
// proxies, 15 s to connect, idle connections kept for the workers to reuse.
std::shared_ptr<http::HttpClient> newJobHTTP(int workers);

// The session travels as a cookie value; one holding what a cookie value cannot carry (white
// space, control or non-ASCII characters, quotes, ",", ";" or "\\") is refused before any call.
Error checkSessionToken(std::string_view session);

// "连接服务器失败: " followed by the failure's text, the failure kept underneath.
Error connectFailed(const Error& transport);

}  // namespace tavo::encoder
