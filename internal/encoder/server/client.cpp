/*
 * Sends the encoder's JSON calls to the server. Do builds a request from the server address and
 * path, adds the JSON body and the credentials, caps the reply size, and gives each call its own
 * timeout under the caller's context. A 2xx reply goes to the decoder; any other status becomes an
 * APIError.
 */
#include "internal/encoder/server/client.h"

#include <algorithm>

#include "internal/encoder/core/version.h"
#include "internal/encoder/server/errors.h"
#include "internal/platform/base/ascii.h"
#include "internal/platform/base/error.h"
#include "internal/platform/http/http_error.h"
#include "internal/platform/json/json_writer.h"

namespace tavo::encoder {

// An API key is sent instead of the session cookie when both are set; with neither, only the
// User-Agent is added.
void Client::auth(http::HttpHeaders& headers) const {
  if (!APIKey.empty())
    headers.set("X-API-Key", APIKey);
  else if (!Session.empty())
    headers.set("Cookie", "tavo_session=" + Session);
  headers.set("User-Agent", kUserAgent);
}

std::string Client::url(std::string_view path) const {
  std::string base = Server;
  if (!base.empty() && base.back() == '/') base.pop_back();
  return base + std::string(path);
}

Error checkSessionToken(std::string_view session) {
  bool fits = std::all_of(session.begin(), session.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    // Allows bytes 0x21 to 0x7e except the quote, comma, semicolon and backslash; an empty token
    // passes.
    return c > 0x20 && c < 0x7f && c != '"' && c != ',' && c != ';' && c != '\\';
  });
  if (fits) return {};
  return Error("登录信息不对（TAVO_SESSION 里有不能放进 Cookie 的字符，例如空格、分号或换行），请重新登录");
}

Error connectFailed(const Error& transport) {
  return Error::wrap("连接服务器失败: ", transport);
}

Error Client::Do(const Context::Ptr& ctx, const std::string& method, const std::string& path,
                 const Body& body, const std::function<Error(std::string_view)>& decode) const {
  http::HttpRequest req;
  req.method = method;
  req.url = url(path);
  if (body) {
    Result<std::string> text = json::encode(*body);
    if (!text) return text.error();
    req.body = http::RequestBody::fromString(std::move(*text));
    req.headers.set("Content-Type", "application/json");
  }
  auth(req.headers);
  // A cap of zero or less falls back to kMaxReplyBytes.
  req.maxBodyBytes = maxReplyBytes > 0 ? maxReplyBytes : kMaxReplyBytes;
  req.truncateBody = true;

  // Each call gets its own kCallTimeout deadline under ctx.
  auto call = Context::withTimeout(ctx, kCallTimeout);
  Result<http::HttpResponse> reply = HTTP->send(call, req);
  if (!reply) return connectFailed(reply.error());

  if (reply->status >= 200 && reply->status <= 299) {
    // Only under a cap of our own is a cut success refused; a cut error reply still tells its status.
    if (reply->truncated && maxReplyBytes > 0)
      return http::HttpError::make(http::HttpError::Kind::kTooLarge,
                                   "服务器返回的内容超过 " + std::to_string(maxReplyBytes) + " 字节");
    return decode ? decode(reply->body) : Error();
  }
  APIError api;
  (void)json::decodeText(reply->body, api);
  api.Status = reply->status;
  if (api.Msg.empty()) api.Msg = std::string(trimAsciiSpace(reply->body));
  return api.error();
}

std::shared_ptr<http::HttpClient> newJobHTTP(int workers) {
  http::HttpClient::Options o;
  o.connectTimeout = std::chrono::seconds(15);
  // At least 8 idle handles: 3 workers give 8, 10 give 20.
  o.maxIdleHandles = static_cast<std::size_t>(2 * std::max(workers, 4));
  return std::make_shared<http::HttpClient>(std::move(o));
}

}  // namespace tavo::encoder
