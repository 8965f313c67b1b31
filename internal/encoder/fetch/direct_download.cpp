/*
 * Downloads a direct link into Dir. fetchDirect sends one request for bytes=0-, and
 * DirectDownload::begin reads its headers: it checks the status, picks the file name and title,
 * reads the size, checks disk room, creates the file and chooses a mode. In sequential mode each
 * body chunk goes through write at the running offset. In parallel mode the first body is dropped
 * and finish runs downloadRanges. There, workers claim 8 MiB ranges from a shared atomic cursor
 * and each range goes through downloadPart, which resumes and retries on its own. begin's errors,
 * write's errors and the transfer's end all meet in finish, which picks the one to return.
 */
#include "internal/encoder/fetch/direct_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "internal/app/url.h"
#include "internal/encoder/core/events.h"
#include "internal/encoder/fetch/disk_room.h"
#include "internal/encoder/fetch/link_get.h"
#include "internal/encoder/fetch/link_rules.h"
#include "internal/platform/base/ascii.h"
#include "internal/platform/base/errno_error.h"
#include "internal/platform/base/write_all.h"

namespace tavo::encoder {
namespace {

// The whole string must be a non-negative decimal: "12" gives 12, while "", "12a" and "-1" give
// nothing.
std::optional<std::int64_t> parseCount(std::string_view s) {
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < 0) return std::nullopt;
  return v;
}

// The first byte of a Content-Range "bytes a-b/total", or nothing when it has none.
std::optional<std::int64_t> rangeStart(std::string_view header) {
  if (!header.starts_with("bytes ")) return std::nullopt;
  header.remove_prefix(6);
  std::size_t dash = header.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  return parseCount(header.substr(0, dash));
}

std::string megabytes(std::int64_t bytes) {
  char buf[64];
  // Example: 1572864 bytes is 1.5 MiB and reads "1.5 MB".
  auto r = std::to_chars(buf, buf + sizeof buf, double(bytes) / 1048576.0, std::chars_format::fixed, 1);
  return std::string(buf, r.ptr) + " MB";
}

Error writeAt(int fd, std::string_view data, std::int64_t offset) {
  Error e = writeAllAt(fd, data, offset);
  return e ? Error::wrap("写入下载文件失败: ", e) : e;
}

// Example: "a%20b" gives "a b". A '%' without two hex digits after it, as in "x%4", clears ok and
// returns empty.
std::string percentDecode(std::string_view s, bool& ok) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    unsigned v = 0;
    if (i + 2 >= s.size() ||
        std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16).ptr != s.data() + i + 3) {
      ok = false;
      return {};
    }
    out += static_cast<char>(v);
    i += 2;
  }
  return out;
}

// A token character is a printable ASCII character that is neither a space nor one of the listed
// separators.
bool tokenChar(char c) {
  return static_cast<unsigned char>(c) > 32 && static_cast<unsigned char>(c) < 127 &&
         std::string_view("()<>@,;:\\\"/[]?=").find(c) == std::string_view::npos;
}

}  // namespace

// Walks the parameters after the first ';'. Any malformed parameter makes the whole result empty.
// A readable filename* wins over filename: for attachment; filename="a.mp4";
// filename*=UTF-8''b%20c.mp4 the result is "b c.mp4".
std::string dispositionFilename(std::string_view h) {
  std::string plain, extended;
  std::size_t i = h.find(';');
  if (i == std::string_view::npos) return {};
  while (i < h.size()) {
    ++i;  // past ';'
    while (i < h.size() && (h[i] == ' ' || h[i] == '\t')) ++i;
    if (i >= h.size()) break;
    std::size_t k = i;
    while (k < h.size() && tokenChar(h[k])) ++k;
    const std::string name = toLowerAscii(h.substr(i, k - i));
    while (k < h.size() && (h[k] == ' ' || h[k] == '\t')) ++k;
    if (name.empty() || k >= h.size() || h[k] != '=') return {};
    ++k;
    while (k < h.size() && (h[k] == ' ' || h[k] == '\t')) ++k;
    std::string value;
    if (k < h.size() && h[k] == '"') {
      // In a quoted value a backslash keeps the character after it. An unclosed quote gives an
      // empty result.
      for (++k; k < h.size() && h[k] != '"'; ++k) {
        if (h[k] == '\\' && k + 1 < h.size()) ++k;
        value += h[k];
      }
      if (k >= h.size()) return {};
      ++k;
    } else {
      std::size_t v = k;
      while (k < h.size() && tokenChar(h[k])) ++k;
      if (k == v) return {};
      value = std::string(h.substr(v, k - v));
    }
    while (k < h.size() && (h[k] == ' ' || h[k] == '\t')) ++k;
    // Anything but ';' after a value gives an empty result.
    if (k < h.size() && h[k] != ';') return {};
    if (name == "filename") plain = value;
    if (name == "filename*") {
      // charset'language'escaped text (RFC 5987); only UTF-8 and ASCII charsets are read.
      std::size_t q1 = value.find('\''), q2 = q1 == std::string::npos ? q1 : value.find('\'', q1 + 1);
      // A filename* without two quotes, with bad escapes or with another charset is skipped, so a
      // plain filename can still be used.
      if (q2 != std::string::npos) {
        const std::string cs = toLowerAscii(std::string_view(value).substr(0, q1));
        bool ok = true;
        std::string decoded = percentDecode(std::string_view(value).substr(q2 + 1), ok);
        if (ok && (cs == "utf-8" || cs == "us-ascii")) extended = decoded;
      }
    }
    i = k;
  }
  return extended.empty() ? plain : extended;
}

DirectDownload::DirectDownload(Context::Ptr ctx, FetchOptions options)
    : ctx_(std::move(ctx)), o_(std::move(options)) {}

Error DirectDownload::begin(const http::HttpResponse& head, const std::string& finalUrl) {
  // begun_ is set first so finish can tell a request that never reached its headers. Each failure
  // is stored in begin_error_, because the transfer then ends with the callback's abort and not
  // with this reason.
  begun_ = true;
  url_ = finalUrl;
  auto fail = [&](Error e) {
    begin_error_ = e;
    return e;
  };
  if (head.status != 200 && head.status != 206)
    return fail(Error("链接返回 HTTP " + std::to_string(head.status)));

  auto u = app::Url::parse(finalUrl);
  std::string fromDisposition = dispositionFilename(head.headers.get("Content-Disposition"));
  // The title drops the extension. The file's own extension comes only from the URL path, and any
  // extension not listed as direct media becomes .mp4.
  if (!fromDisposition.empty()) {
    std::string ext = pathExtension(fromDisposition);
    title_ = fromDisposition.substr(0, fromDisposition.size() - ext.size());
  }
  if (title_.empty() && u.ok()) title_ = nameFromURL(*u);
  std::string ext = u.ok() ? pathExtension(u->path) : std::string();
  if (!isDirectMediaExtension(ext)) ext = ".mp4";
  path_ = (std::filesystem::path(o_.Dir) / ("download" + ext)).string();

  // For a 206 reply the total after '/' is the size: "bytes 0-99/1000" gives 1000. A "*" total
  // gives 0, which keeps parallel_ false. A missing start also fails the check, since nothing
  // compares unequal to 0.
  if (head.status == 206) {
    std::string range = head.headers.get("Content-Range");
    // A range that starts elsewhere would land at the wrong offset.
    if (rangeStart(range) != 0) return fail(Error("链接返回的字节范围不对：" + range));
    std::size_t slash = range.rfind('/');
    size_ =
        slash == std::string::npos ? 0 : parseCount(std::string_view(range).substr(slash + 1)).value_or(0);
  } else {
    auto length = parseCount(head.headers.get("Content-Length"));
    // For a 200 reply a missing, malformed or zero Content-Length leaves the size unknown (-1).
    size_ = length && *length > 0 ? *length : -1;
  }

  // A size that the disk cannot hold beside its reserve stops the download before it begins.
  if (size_ > 0)
    if (Error e = lowOnRoom(o_.Dir, static_cast<std::uint64_t>(size_))) return fail(e);

  // Replaced, never followed: a link planted in the folder must not redirect the write.
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) return fail(errnoError(errno, "创建下载文件失败"));
  // O_EXCL after the unlink makes this open create a new file or fail.
  fd_.reset(::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd_.valid()) return fail(errnoError(errno, "创建下载文件失败"));

  if (o_.Emit)
    o_.Emit(logEvent("直链下载（" + (size_ > 0 ? megabytes(size_) : std::string("大小未知")) + "）"));
  progress_ = std::make_unique<DownloadProgress>(o_.Emit, size_);
  // Ranges are used only when the server honoured the range and gave a total.
  parallel_ = head.status == 206 && size_ > 0;
  return {};
}

Error DirectDownload::write(std::string_view chunk) {
  // A body without a length may never end: it stops where the disk's reserve begins.
  if (written_ >= room_checked_ + kRoomCheckBytes) {
    room_checked_ = written_;
    write_error_ = lowOnRoom(o_.Dir);
    if (write_error_) return write_error_;
  }
  // The write goes to the explicit offset written_, so the descriptor's position never matters.
  if (Error e = writeAt(fd_.get(), chunk, written_)) {
    write_error_ = e;
    return e;
  }
  written_ += static_cast<std::int64_t>(chunk.size());
  progress_->add(static_cast<std::int64_t>(chunk.size()));
  progress_->report(false);
  return {};
}

Result<FetchResult> DirectDownload::finish(const Error& transfer) {
  // The order matters: no headers means an open failure or the context's end. A begin error beats
  // the transfer's abort. Parallel mode ignores the first transfer, because its body was stopped
  // on purpose.
  if (!begun_) {
    if (ctx_->done()) return ctx_->err();
    return Error::wrap("打开链接失败: ", transfer);
  }
  if (begin_error_) return begin_error_;
  if (parallel_) {
    if (Error e = downloadRanges()) return e;
    return FetchResult{path_, title_};
  }
  Error broken = write_error_ ? write_error_ : transfer;
  if (broken) {
    if (ctx_->done()) return ctx_->err();
    // Running out of room is returned as it is, not as a broken transfer.
    if (broken.is<OutOfRoom>()) return broken;
    return Error::wrap("下载中断: ", broken, "（这个链接不支持断点续传）");
  }
  return FetchResult{path_, title_};
}

Error DirectDownload::downloadRanges() {
  // The file takes its full size first, so each worker can write its range at its own offset.
  if (::ftruncate(fd_.get(), size_) != 0) return errnoError(errno, "设置下载文件大小失败");
  auto shared = Context::withCancel(ctx_);
  std::atomic<std::int64_t> next{0};
  std::mutex mu;
  Error first;
  {
    std::vector<std::jthread> workers;
    for (int w = 0; w < kWorkers; ++w) {
      workers.emplace_back([&] {
        while (!shared->done()) {
          // Each claim takes the next 8 MiB. For a 20 MiB file the claims start at 0, 8 and 16
          // MiB, the last range ends at byte 20 MiB - 1, and a claim at 24 MiB stops its worker.
          std::int64_t start = next.fetch_add(kRangeBytes);
          if (start >= size_) return;
          Error e = downloadPart(shared, o_, url_, fd_.get(), start, std::min(start + kRangeBytes, size_) - 1,
                                 *progress_);
          if (e) {
            std::lock_guard lock(mu);
            if (!first) first = e;
            // The first failure is kept and cancels the shared context, so the other workers stop
            // after their current range.
            shared->cancel();
            return;
          }
        }
      });
    }
  }
  // The parent context's end is reported before any worker error it caused.
  if (ctx_->done()) return ctx_->err();
  if (first) return first;
  progress_->report(true);
  return {};
}

Error downloadPart(const Context::Ptr& ctx, const FetchOptions& o, const std::string& url, int fd,
                   std::int64_t first, std::int64_t last, DownloadProgress& progress) {
  // at is the next byte still owed. Each attempt asks for at..last, so a retry resumes where the
  // last connection stopped. Attempt n waits (n-1) RetryUnits first.
  std::int64_t at = first;
  Error lastError;
  for (int attempt = 1; attempt <= DirectDownload::kAttempts; ++attempt) {
    if (at > last) return {};
    if (attempt > 1 && !ctx->sleepFor((attempt - 1) * o.RetryUnit)) return ctx->err();

    Error refused;  // the reply itself was wrong: remembered, the attempt is over
    Error writeFailed;
    LinkRequest req;
    req.onHeaders = [&](const http::HttpResponse& head, const std::string&) -> Error {
      if (head.status != 206) {
        refused = Error("HTTP " + std::to_string(head.status));
      } else if (rangeStart(head.headers.get("Content-Range")) != at) {
        refused = Error("服务器返回的字节范围不对：" + head.headers.get("Content-Range"));
      }
      return refused ? stopReading() : Error();
    };
    req.onData = [&](std::string_view chunk) -> Error {
      if (at > last) return stopReading();
      std::int64_t room = last - at + 1;
      // A server that sends past last is cut off at last.
      if (static_cast<std::int64_t>(chunk.size()) > room)
        chunk = chunk.substr(0, static_cast<std::size_t>(room));
      if (Error e = writeAt(fd, chunk, at)) {
        writeFailed = e;
        return e;
      }
      at += static_cast<std::int64_t>(chunk.size());
      progress.add(static_cast<std::int64_t>(chunk.size()));
      progress.report(false);
      return {};
    };
    auto reply =
        linkGet(ctx, o, url, std::move(req), "bytes=" + std::to_string(at) + "-" + std::to_string(last));
    // A local write failure ends the part at once, without a retry.
    if (writeFailed) return writeFailed;
    if (refused) {
      lastError = refused;
    } else if (!reply.ok() && !reply.error().is<StopReading>()) {
      lastError = reply.error();
    } else if (at <= last && !lastError) {
      lastError = Error("连接提前结束");
    }
    if (ctx->done()) return ctx->err();
  }
  // The last attempt may have finished the range, so completion is checked again after the loop.
  if (at > last) return {};
  if (ctx->done()) return ctx->err();
  return Error::wrap("下载失败（重试 " + std::to_string(DirectDownload::kAttempts) + " 次）: ", lastError);
}

Result<FetchResult> fetchDirect(const Context::Ptr& ctx, const FetchOptions& o) {
  DirectDownload d(ctx, o);
  LinkRequest req;
  req.onHeaders = [&](const http::HttpResponse& head, const std::string& url) -> Error {
    if (Error e = d.begin(head, url)) return e;
    // Once begin chooses ranges, the first body is stopped unread and finish downloads the ranges.
    return d.parallel() ? stopReading() : Error();
  };
  req.onData = [&](std::string_view chunk) { return d.write(chunk); };
  auto reply = linkGet(ctx, o, o.URL, std::move(req), "bytes=0-");
  return d.finish(reply.ok() ? Error() : reply.error());
}

}  // namespace tavo::encoder
