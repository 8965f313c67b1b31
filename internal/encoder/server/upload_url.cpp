/*
 * Validates one upload slot from the server before anything is sent with it, returning a message
 * that names only the slot's package path.
 */
#include "internal/encoder/server/upload_url.h"

#include <algorithm>

#include "internal/platform/base/ascii.h"
#include "internal/platform/http/http_headers.h"

namespace tavo::encoder {
namespace {

bool hasScheme(const std::string& url, std::string_view scheme) {
  return url.size() > scheme.size() && startsWithIgnoreAsciiCase(url, scheme);
}

}  // namespace

Error uploadURL::check() const {
  // A server path starting with "/" skips the scheme test.
  if (!serverPath() && !hasScheme(URL, "http://") && !hasScheme(URL, "https://"))
    return Error("服务器给的上传地址不是 http / https 地址（" + Path + "）");
  // Comparing as unsigned char flags only bytes below 0x20 and 0x7f, so UTF-8 bytes in the address
  // pass.
  if (std::any_of(URL.begin(), URL.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
    return Error("服务器给的上传地址含有控制字符（" + Path + "）");
  // An empty method is allowed and means PUT.
  if (!Method.empty() && !http::HttpHeaders::validName(Method))
    return Error("服务器给的上传方法不合法（" + Path + "）");
  for (const auto& [name, value] : Headers)
    if (!http::HttpHeaders::validName(name) || !http::HttpHeaders::validValue(value))
      return Error("服务器给的上传请求头不合法（" + Path + "）");
  return {};
}

}  // namespace tavo::encoder
