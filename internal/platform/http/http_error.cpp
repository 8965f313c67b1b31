/*
 * Holds the Chinese default text for each HttpError kind, and the factory that wraps a kind, a
 * message and an optional cause into a typed Error.
 */
#include "internal/platform/http/http_error.h"

namespace tavo::http {

std::string_view HttpError::defaultMessage(Kind kind) {
  switch (kind) {
    case Kind::kCancelled:
      return "请求已取消";
    case Kind::kTimedOut:
      return "请求超时";
    case Kind::kResolve:
      return "域名解析失败";
    case Kind::kConnect:
      return "无法连接服务器";
    case Kind::kTls:
      return "安全连接（TLS）失败";
    case Kind::kTooLarge:
      return "服务器返回的内容太大";
    case Kind::kBadUrl:
      return "只支持 http / https 地址";
    case Kind::kBadRequest:
      return "请求不合法";
    case Kind::kOther:
      break;
  }
  // kOther, and any value outside the listed cases, gets the generic transfer-failure text.
  return "网络传输失败";
}

Error HttpError::make(Kind kind, std::string message, Error cause) {
  if (message.empty()) message = defaultMessage(kind);
  HttpError payload;
  payload.kind = kind;
  // The cause is attached only when it is set; otherwise the Error has the payload alone.
  if (cause) return Error::typed(std::move(message), std::move(payload), std::move(cause));
  return Error::typed(std::move(message), std::move(payload));
}

}  // namespace tavo::http
