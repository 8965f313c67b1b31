#include "internal/encoder/server/download.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "internal/platform/base/errno_error.h"
#include "internal/platform/base/unique_fd.h"
#include "internal/platform/base/write_all.h"

namespace tavo::encoder {

Error download(const Context::Ptr& ctx, const Client& client, const std::string& path,
               const std::string& dest) {
  http::HttpRequest req;
  req.url = client.url(path);
  client.auth(req.headers);

  UniqueFd fd;
  req.onHeaders = [&](const http::HttpResponse& head) -> Error {
    if (head.status != 200) return {};
    fd.reset(::open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd.valid()) {
      const int code = errno;
      return errnoError(code, "创建文件 " + dest + " 失败");
    }
    return {};
  };
  req.onData = [&](std::string_view chunk) -> Error {
    if (!fd.valid()) return {};  // the body of a refusal is not kept
    Error e = writeAll(fd.get(), chunk);
    return e ? Error::wrap("写入文件失败: ", e) : e;
  };

  auto call = Context::withTimeout(ctx, Client::kCallTimeout);
  Result<http::HttpResponse> reply = client.HTTP->send(call, req);
  Error closeError;
  if (fd.close() != 0) closeError = errnoError(errno, "写入文件失败");
  if (!reply) return reply.error();
  if (reply->status != 200) return Error("HTTP " + std::to_string(reply->status));
  return closeError;
}

}  // namespace tavo::encoder
