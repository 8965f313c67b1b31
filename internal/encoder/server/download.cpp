/*
 * Streams one authenticated GET into a file while enforcing a byte cap. The header callback
 * decides whether a file is opened at all: only a 200 whose declared length is within the cap
 * creates `dest`. The data callback then counts each chunk and writes it, refusing any chunk that
 * would cross the cap. Once send returns, the file is closed and the outcome is chosen: the
 * transport error first, then a non-200 status, then a close failure.
 */
#include "internal/encoder/server/download.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "internal/platform/base/errno_error.h"
#include "internal/platform/base/unique_fd.h"
#include "internal/platform/base/write_all.h"
#include "internal/platform/http/http_error.h"

namespace tavo::encoder {
namespace {

// A declared Content-Length above the cap; a missing or unreadable one decides nothing.
bool declaresMore(const http::HttpResponse& head, std::int64_t maxBytes) {
  std::string text = head.headers.get("Content-Length");
  std::int64_t length = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
  // A length too large for int64 cannot be read, but it refuses the download anyway.
  if (ec == std::errc::result_out_of_range) return true;
  // Trailing text such as "12 " or an empty header returns false, which leaves the limit to the
  // data callback's count.
  return ec == std::errc() && end == text.data() + text.size() && length > maxBytes;
}

}  // namespace

Error download(const Context::Ptr& ctx, const Client& client, const std::string& path,
               const std::string& dest, std::int64_t maxBytes) {
  http::HttpRequest req;
  req.url = client.url(path);
  client.auth(req.headers);
  const Error tooLarge = http::HttpError::make(http::HttpError::Kind::kTooLarge,
                                               "下载的文件超过 " + std::to_string(maxBytes) + " 字节");

  UniqueFd fd;
  bool created = false;
  std::int64_t written = 0;
  req.onHeaders = [&](const http::HttpResponse& head) -> Error {
    // A non-200 reply opens no file, so onData drops its body because fd stays invalid.
    if (head.status != 200) return {};
    if (declaresMore(head, maxBytes)) return tooLarge;
    // O_TRUNC drops whatever an earlier file at `dest` held, and O_NOFOLLOW makes open fail when
    // `dest` is a symbolic link.
    fd.reset(::open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd.valid()) {
      // errno is saved before the message is built, because building it may change errno.
      const int code = errno;
      return errnoError(code, "创建文件 " + dest + " 失败");
    }
    // Only a file this call created is unlinked on failure.
    created = true;
    return {};
  };
  req.onData = [&](std::string_view chunk) -> Error {
    if (!fd.valid()) return {};  // the body of a refusal is not kept
    // Checked before writing: a body that never ends must not fill the disk.
    if (static_cast<std::int64_t>(chunk.size()) > maxBytes - written) return tooLarge;
    written += static_cast<std::int64_t>(chunk.size());
    Error e = writeAll(fd.get(), chunk);
    return e ? Error::wrap("写入文件失败: ", e) : e;
  };

  auto call = Context::withTimeout(ctx, Client::kCallTimeout);
  Result<http::HttpResponse> reply = client.HTTP->send(call, req);
  Error closeError;
  if (fd.close() != 0) closeError = errnoError(errno, "写入文件失败");
  // A close failure is reported only when the transfer itself succeeded.
  Error outcome;
  if (!reply)
    outcome = reply.error();
  else if (reply->status != 200)
    outcome = Error("HTTP " + std::to_string(reply->status));
  else
    outcome = closeError;
  // A failed unlink is ignored, and the transfer's error is still the one returned.
  if (outcome && created) (void)::unlink(dest.c_str());
  return outcome;
}

}  // namespace tavo::encoder
