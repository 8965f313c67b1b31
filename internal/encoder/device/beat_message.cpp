/*
 * Turns a heartbeat failure into user text by checking, in order, an oversized reply, no HTTP
 * status at all, 400 or 409 with a server message, any 5xx, then any other status; the folder
 * label keeps only the last path element.
 */
#include "internal/encoder/device/beat_message.h"

#include "internal/encoder/server/errors.h"
#include "internal/platform/http/http_error.h"

namespace tavo::encoder {

std::string beatMessage(const Error& err) {
  if (const auto* h = err.find<http::HttpError>(); h && h->kind == http::HttpError::Kind::kTooLarge)
    return "服务器的心跳回复太大，没有接收，会自动重试";
  const APIError* api = err.find<APIError>();
  if (!api || api->Status == 0) return "连不上服务器（网络问题），会自动重试";
  const int status = api->Status;
  const std::string& msg = api->Msg;
  if (status == 400 && !msg.empty()) return "服务器拒绝了心跳数据：" + msg;
  if (status == 409 && !msg.empty()) return msg;
  if (status >= 500) return "服务器出错（HTTP " + std::to_string(status) + "），稍后自动重试";
  if (!msg.empty()) return "服务器返回 HTTP " + std::to_string(status) + "：" + msg;
  return "服务器返回 HTTP " + std::to_string(status);
}

std::string folderLabel(std::string_view folder) {
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.remove_suffix(1);
  std::size_t cut = folder.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? folder : folder.substr(cut + 1));
}

}  // namespace tavo::encoder
