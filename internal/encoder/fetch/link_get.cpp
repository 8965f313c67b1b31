/*
 * Fills a LinkRequest from the fetch options (User-Agent, optional Referer and Range, stall
 * window) and sends it through the public or plain client; stopReading gives the typed error a
 * callback returns to end a reply early.
 */
#include "internal/encoder/fetch/link_get.h"

namespace tavo::encoder {

Result<LinkResponse> linkGet(const Context::Ptr& ctx, const FetchOptions& o, const std::string& url,
                             LinkRequest request, std::string_view range) {
  request.url = url;
  request.headers.set("User-Agent", o.UserAgent);
  if (!o.Referer.empty()) request.headers.set("Referer", o.Referer);
  if (!range.empty()) request.headers.set("Range", std::string(range));
  request.stallWindow = o.StallWindow;
  LinkClient& client = o.PublicOnly ? LinkClient::publicClient() : LinkClient::plainClient();
  return client.get(ctx, request);
}

Error stopReading() {
  return Error::typed("停止读取", StopReading{});
}

}  // namespace tavo::encoder
