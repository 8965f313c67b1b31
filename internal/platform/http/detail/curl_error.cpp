/*
 * Turns a failed libcurl transfer into an Error that carries an HttpError payload. kindOf picks
 * the kind from the CURLcode. safeDetail keeps libcurl's text only up to any '?'. curlError then
 * builds a Chinese message: a specific or default text for the kind, followed by
 * curlWordsInChinese's rendering of that detail.
 */
#include "internal/platform/http/detail/curl_error.h"

#include <string>

#include "internal/platform/http/detail/curl_words.h"
#include "internal/platform/http/http_error.h"

namespace tavo::http::detail {
namespace {

using Kind = HttpError::Kind;

// Codes not listed fall through to kOther; for example, CURLE_SSL_CIPHER maps to kTls and
// CURLE_SEND_ERROR maps to kOther.
Kind kindOf(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return Kind::kTimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return Kind::kResolve;
    case CURLE_COULDNT_CONNECT:
      return Kind::kConnect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
      return Kind::kTls;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return Kind::kBadUrl;
    case CURLE_FILESIZE_EXCEEDED:
      return Kind::kTooLarge;
    default:
      return Kind::kOther;
  }
}

// libcurl names hosts and ports but not queries; cut at a '?' all the same, since a pre-signed
// query is a credential and must never reach a person.
std::string safeDetail(std::string_view text) {
  // With no '?', find returns npos and substr(0, npos) keeps the whole text; "GET /a?sig=x"
  // becomes "GET /a".
  return std::string(text.substr(0, text.find('?')));
}

}  // namespace

Error curlError(CURLcode code, std::string_view errorBuffer, bool connected) {
  HttpError payload;
  payload.kind = kindOf(code);
  payload.curlCode = code;
  // When libcurl wrote nothing into the buffer, the generic curl_easy_strerror text stands in;
  // curlWordsInChinese turns the common ones into an empty string.
  payload.detail = safeDetail(errorBuffer.empty() ? std::string_view(curl_easy_strerror(code)) : errorBuffer);

  std::string message;
  // A time-out before any connection was made gets the connect-time-out text; a time-out after
  // connecting keeps the kind's default "请求超时".
  if (code == CURLE_OPERATION_TIMEDOUT && !connected)
    message = "连接服务器超时";
  else if (code == CURLE_URL_MALFORMAT)
    message = "网址格式不对";
  else
    message = HttpError::defaultMessage(payload.kind);
  const std::string words = curlWordsInChinese(payload.detail);
  // The full-width colon joins the translated detail, so a time-out whose words translate to
  // nothing reads just "请求超时".
  if (!words.empty()) message += "：" + words;
  return Error::typed(std::move(message), std::move(payload));
}

}  // namespace tavo::http::detail
