/*
 * Downloads one server path to a local file through the client's HTTP sender, with the client's
 * auth headers and a call timeout. The destination file is opened only inside the header callback,
 * and only for a 200 reply, so a refusal never creates or truncates it. Body chunks are then
 * written in order through writeAll.
 */
#include "internal/encoder/download.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavo::encoder {
namespace {

Error systemError(const std::string& what) {
  return Error(what + ": " + std::strerror(errno));
}

// Loops because write may take fewer bytes than given; each pass drops the part already written.
Error writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    // A write interrupted by a signal is retried rather than treated as a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return systemError("写入文件失败");
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

Error download(const Context::Ptr& ctx, const Client& client, const std::string& path,
               const std::string& dest) {
  HttpRequest req;
  req.url = client.url(path);
  client.auth(req.headers);

  int fd = -1;
  req.onHeaders = [&](const HttpResponse& head) -> Error {
    if (head.status != 200) return {};
    // O_TRUNC empties an older file at dest; O_NOFOLLOW refuses to write through a link at that
    // path.
    fd = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return systemError("创建文件 " + dest + " 失败");
    return {};
  };
  req.onData = [&](std::string_view chunk) -> Error {
    if (fd < 0) return {};  // the body of a refusal is not kept
    return writeAll(fd, chunk);
  };

  auto call = Context::withTimeout(ctx, Client::kCallTimeout);
  Result<HttpResponse> reply = client.HTTP->send(call, req);
  Error closeError;
  // The file is closed before the reply is judged, so the descriptor is closed on every path. A
  // close failure is reported only when the transport and the status were fine.
  if (fd >= 0 && ::close(fd) != 0) closeError = systemError("写入文件失败");
  if (!reply) return reply.error();
  if (reply->status != 200) return Error("HTTP " + std::to_string(reply->status));
  return closeError;
}

}  // namespace tavo::encoder
