/*
 * Downloads links through two process-wide clients that follow redirects themselves, one request
 * per hop, so that every hop is checked. The public client's connect hook vets each dialled
 * address against the public-address table and then against the computer's own interfaces. In
 * `get`, the per-hop `onHeaders` callback decides whether a reply is a redirect. The caller's
 * header and data callbacks are held back for redirect replies. The `Location` is resolved against
 * the current link and must be http or https before the hop count is checked.
 */
#include "internal/encoder/fetch/link_client.h"

#include "internal/app/public_address.h"
#include "internal/encoder/fetch/own_networks.h"
#include "internal/platform/base/ascii.h"
#include "internal/platform/base/stall_watch.h"
#include "internal/platform/http/http_error.h"
#include "internal/platform/http/location.h"

namespace tavo::encoder {
namespace {

// Only these five codes are followed; any other status, 300 and 304 included, is handed back as
// the final reply.
bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool httpScheme(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view scheme = url.substr(0, colon);
  return equalsIgnoreAsciiCase(scheme, "http") || equalsIgnoreAsciiCase(scheme, "https");
}

std::string joinHostPort(const std::string& ip, int port) {
  std::string host = ip.find(':') != std::string::npos ? "[" + ip + "]" : ip;
  return host + ":" + std::to_string(port);
}

}  // namespace

LinkClient::Options LinkClient::publicOptions() {
  Options o;
  o.http.connectTimeout = std::chrono::seconds(15);
  // With no proxy, each connection goes straight to the link's host, so the address the hook
  // checks is the one actually reached.
  o.http.proxy.reset();
  // Runs for every address dialled, redirect hops included. The colon picks tcp6 or tcp4 for the
  // table check, and the interfaces are read again on each connect.
  o.http.connectHook = [](const std::string& ip, int port) -> Error {
    if (Error e = app::publicDialControl(ip.find(':') != std::string::npos ? "tcp6" : "tcp4",
                                         joinHostPort(ip, port)))
      return e;
    // The table cannot know the computer's own addresses and its local network: asked now.
    auto parsed = app::IpAddress::parse(ip);
    // An address that does not parse is refused like a local one.
    if (!parsed || isOwnNetworkAddress(*parsed)) return Error("不允许连接内网地址 " + ip);
    return {};
  };
  o.maxRedirects = 7;
  return o;
}

LinkClient::Options LinkClient::plainOptions() {
  return Options{};
}

LinkClient& LinkClient::publicClient() {
  // A function-local static is built once, on first use, and shared by every caller until exit.
  static LinkClient client(publicOptions());
  return client;
}

LinkClient& LinkClient::plainClient() {
  static LinkClient client(plainOptions());
  return client;
}

// The Options are moved into `options_` before `http_` reads them; this relies on `options_` being
// declared first.
LinkClient::LinkClient(Options options) : options_(std::move(options)), http_(options_.http) {}

Result<LinkResponse> LinkClient::get(const Context::Ptr& ctx, const LinkRequest& request) {
  std::string url = request.url;
  // `redirects` counts hops already followed. With maxRedirects 7, the redirect met when
  // `redirects` is 7 fails (7+1 > 7), so seven are followed and the eighth is refused.
  for (int redirects = 0;; ++redirects) {
    bool redirected = false;
    std::string location;
    http::HttpRequest r;
    r.url = url;
    r.headers = request.headers;
    r.headerTimeout = options_.headerTimeout;
    r.maxBodyBytes = request.maxBodyBytes;
    r.truncateBody = request.truncateBody;
    // A 3xx reply without a Location header is not treated as a redirect and becomes the final
    // reply, passed to the caller's onHeaders.
    r.onHeaders = [&](const http::HttpResponse& head) -> Error {
      location = head.headers.get("Location");
      redirected = isRedirect(head.status) && !location.empty();
      if (redirected || !request.onHeaders) return {};
      return request.onHeaders(head, url);
    };
    // A fresh watch for each hop restarts the stall window at every redirect.
    StallWatch stall(request.stallWindow);
    if (request.stallWindow.count() > 0) {
      r.onProgress = [&](const http::TransferProgress& p) -> Error {
        if (!stall.stalled(p.downloaded)) return {};
        return Error::typed(StallWatch::text(request.stallWindow), Stalled{});
      };
    }
    if (request.onData) {
      // A redirect's own body is read and dropped so its connection can be kept.
      r.onData = [&](std::string_view chunk) { return redirected ? Error() : request.onData(chunk); };
    }
    auto reply = http_.send(ctx, r);
    if (!reply.ok()) return reply.error();
    if (!redirected) return LinkResponse{std::move(*reply), url};

    // Location is resolved against the current hop's link, so relative targets work through chains
    // of redirects.
    auto next = http::resolveLocation(url, location);
    if (!next.ok()) return next.error();
    // The scheme check comes before the count check, so a redirect to a non-http link fails with
    // the bad-link error even past the limit.
    if (!httpScheme(*next))
      return http::HttpError::make(http::HttpError::Kind::kBadUrl, "不允许跳转到这种地址");
    if (redirects + 1 > options_.maxRedirects)
      return http::HttpError::make(http::HttpError::Kind::kOther, "跳转太多");
    url = std::move(*next);
  }
}

}  // namespace tavo::encoder
