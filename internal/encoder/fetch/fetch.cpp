/*
 * Turns a link into a downloaded file in the options' folder. Fetch checks the options, starts a
 * filtering proxy for public-only links and runs the internal fetch. That fetch chooses by
 * extension, or by the first reply's Content-Type, among an HLS or DASH stream, a direct file and
 * a web page. A page goes first to yt-dlp at depth 0, then is searched for a video address, which
 * is fetched one depth deeper. A failed fetch empties the folder.
 */
#include "internal/encoder/fetch/fetch.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "internal/app/task_url.h"
#include "internal/app/unicode_text.h"
#include "internal/app/url.h"
#include "internal/encoder/core/events.h"
#include "internal/encoder/fetch/check_public_url.h"
#include "internal/encoder/fetch/direct_download.h"
#include "internal/encoder/fetch/filtering_proxy.h"
#include "internal/encoder/fetch/link_get.h"
#include "internal/encoder/fetch/link_rules.h"
#include "internal/encoder/fetch/page_sniffer.h"
#include "internal/encoder/fetch/stream_fetch.h"
#include "internal/encoder/fetch/ytdlp_fetch.h"
#include "internal/platform/base/ascii.h"
#include "internal/platform/base/errno_error.h"

namespace tavo::encoder {
namespace {

// At most 8 MiB of a page is kept; reading stops once the cap is reached.
constexpr std::size_t kMaxPageBytes = 8 << 20;
// How deep page searching goes: a page this deep (the link's own page is 0) is not searched for a video.
constexpr int kMaxPageDepth = 2;

bool hasControl(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7f;
  });
}

// What the first reply of a link turned out to be.
enum class Reply { kNone, kHls, kDash, kDirect, kPage };

// Matched on the lowercased type: application/x-mpegURL is HLS because mpegurl is checked first,
// while application/x-javascript is a page.
Reply classify(const std::string& contentType) {
  const std::string ct = toLowerAscii(contentType);
  if (ct.find("mpegurl") != std::string::npos) return Reply::kHls;
  if (ct.find("dash+xml") != std::string::npos) return Reply::kDash;
  if (ct.starts_with("video/") || ct.find("octet-stream") != std::string::npos ||
      (ct.starts_with("application/x-") && ct.find("javascript") == std::string::npos))
    return Reply::kDirect;
  return Reply::kPage;
}

// Removes every entry of dir, best effort: an unreadable folder or entry is skipped without error.
void clearFolder(const std::string& dir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

// The decision tree at one depth of page searching (0 for the link itself).
Result<FetchResult> fetch(const Context::Ptr& ctx, int depth, FetchOptions o);

}  // namespace

Result<FetchResult> Fetch(const Context::Ptr& ctx, FetchOptions o) {
  std::error_code ec;
  std::filesystem::create_directories(o.Dir, ec);
  if (ec) return errnoError(ec.value(), "创建文件夹失败", o.Dir);
  if (o.UserAgent.empty()) o.UserAgent = kDefaultUserAgent;
  // Both go into HTTP headers and ffmpeg's header text, where a line break would add fields.
  if (hasControl(o.Referer)) return Error("Referer 里不能有换行或控制字符");
  if (hasControl(o.UserAgent)) return Error("User-Agent 里不能有换行或控制字符");

  // The proxy lives until Fetch returns, and any proxy fields the caller set are cleared first.
  std::unique_ptr<FilteringProxy> proxy;
  o.ChildProxy.clear();
  o.ChildProxyServer = nullptr;
  if (o.PublicOnly) {
    auto started = FilteringProxy::start();
    if (!started.ok()) return started.error();
    proxy = std::move(*started);
    o.ChildProxy = proxy->url();
    o.ChildProxyServer = proxy.get();
  }
  const std::string dir = o.Dir;
  auto result = fetch(ctx, 0, std::move(o));
  if (result.ok()) return result;
  // Nothing resumes a broken download, and what it wrote may fill the disk the next job needs.
  clearFolder(dir);
  // A cancelled context reports its own error instead of the transfer's.
  if (ctx->done()) return ctx->err();
  return result;
}

namespace {

Result<FetchResult> fetch(const Context::Ptr& ctx, int depth, FetchOptions o) {
  std::string link(app::trimUnicodeSpace(o.URL));
  auto u = app::Url::parse(link);
  if (!u.ok() || !IsURL(link)) return Error("链接格式不对：" + link);
  o.URL = link;
  std::string name = nameFromURL(*u);
  std::string ext = pathExtension(u->path);
  // Known extensions skip the probing request: playlists go to the stream fetcher with no kind
  // named, and media files go to the direct downloader.
  if (ext == ".m3u8" || ext == ".mpd") return fetchStream(ctx, o, name, "");
  if (isDirectMediaExtension(ext)) return fetchDirect(ctx, o);

  Reply kind = Reply::kNone;
  DirectDownload direct(ctx, o);
  std::string page, pageUrl;
  int status = 0;
  LinkRequest req;
  // Records status, final URL and kind from the headers; streams stop reading at once, and a
  // direct file goes on reading this body only when direct.parallel() is false.
  req.onHeaders = [&](const http::HttpResponse& head, const std::string& url) -> Error {
    status = head.status;
    pageUrl = url;
    kind = classify(head.headers.get("Content-Type"));
    if (kind == Reply::kHls || kind == Reply::kDash) return stopReading();
    if (kind == Reply::kDirect) {
      if (Error e = direct.begin(head, url)) return e;
      return direct.parallel() ? stopReading() : Error();
    }
    return {};
  };
  req.onData = [&](std::string_view chunk) -> Error {
    if (kind == Reply::kDirect) return direct.write(chunk);
    // Clamped so page never grows past kMaxPageBytes: with 100 bytes of room left, a 4 KiB chunk
    // adds only 100.
    page.append(chunk.substr(0, std::min(chunk.size(), kMaxPageBytes - page.size())));
    return page.size() >= kMaxPageBytes ? stopReading() : Error();
  };
  auto reply = linkGet(ctx, o, o.URL, std::move(req), "bytes=0-");
  Error transfer = reply.ok() ? Error() : reply.error();

  switch (kind) {
    case Reply::kNone:
      if (ctx->done()) return ctx->err();
      return Error::wrap("打开链接失败: ", transfer);
    case Reply::kHls:
      return fetchStream(ctx, o, name, "hls");
    case Reply::kDash:
      return fetchStream(ctx, o, name, "dash");
    case Reply::kDirect:
      return direct.finish(transfer);
    case Reply::kPage:
      break;
  }
  // A stop from the page cap is a normal end; any other error means the page is incomplete.
  if (transfer && !transfer.is<StopReading>()) {
    if (ctx->done()) return ctx->err();
    return Error::wrap("读取网页失败: ", transfer);
  }
  if (status < 200 || status > 299) return Error("链接返回 HTTP " + std::to_string(status));
  // A playlist served with a text or HTML type is still recognised by its #EXTM3U start.
  if (app::trimUnicodeSpace(page).starts_with("#EXTM3U")) return fetchStream(ctx, o, name, "hls");

  Error ytdlp;
  // yt-dlp is tried only on the link's own page; its error is kept to explain a later failure to
  // find a video.
  if (depth == 0 && !o.YTDLP.empty()) {
    auto got = fetchYTDLP(ctx, o);
    if (got.ok()) return got;
    if (ctx->done()) return ctx->err();
    ytdlp = got.error();
  }
  if (depth < kMaxPageDepth) {
    std::string found = sniff(page, pageUrl);
    if (!found.empty()) {
      if (o.PublicOnly) {
        // An address from a page is outside input too: check it, and fetch what was checked.
        if (Error e = CheckPublicURL(ctx, found)) return e;
        found = *app::CleanTaskURL(found);
      }
      if (o.Emit) o.Emit(logEvent("在网页里找到视频地址：" + found));
      FetchOptions inner = o;
      inner.URL = found;
      // A Referer given by the caller wins; otherwise the page the address came from is sent.
      if (inner.Referer.empty()) inner.Referer = pageUrl;
      auto got = fetch(ctx, depth + 1, std::move(inner));
      if (!got.ok()) return got.error();
      return FetchResult{got->Path, pageTitle(page)};
    }
  }
  if (ytdlp) return Error::wrap("没有在这个网页里找到视频（", ytdlp, "）");
  return Error("没有在这个网页里找到视频");
}

}  // namespace

}  // namespace tavo::encoder
