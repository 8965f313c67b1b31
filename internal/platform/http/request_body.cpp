/*
 * Represents a body as a declared size plus a positional reader. fromString shares the text with
 * its reader through a shared_ptr. fromFile reads with pread at the given offset. readAt clamps
 * every request to the declared size before calling either reader.
 */
#include "internal/platform/http/request_body.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "internal/platform/base/errno_error.h"

namespace tavo::http {

RequestBody::RequestBody(std::int64_t size, ReadAt readAt) : size_(size), read_at_(std::move(readAt)) {}

RequestBody RequestBody::fromString(std::string data) {
  auto text = std::make_shared<const std::string>(std::move(data));
  auto size = static_cast<std::int64_t>(text->size());
  return RequestBody(size, [text](std::int64_t offset, char* buf, std::size_t len) -> Result<std::size_t> {
    std::size_t n = std::min(len, text->size() - static_cast<std::size_t>(offset));
    std::memcpy(buf, text->data() + offset, n);
    return n;
  });
}

RequestBody RequestBody::fromFile(int fd, std::int64_t size) {
  return RequestBody(size, [fd](std::int64_t offset, char* buf, std::size_t len) -> Result<std::size_t> {
    for (;;) {
      // pread does not move the file offset, so rewinds and repeated reads need no seek. A read
      // interrupted by a signal (EINTR) is retried.
      ssize_t n = ::pread(fd, buf, len, offset);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return errnoError(errno, "读取上传文件失败");
    }
  });
}

Result<std::size_t> RequestBody::readAt(std::int64_t offset, char* buf, std::size_t len) const {
  // Reading at or past the end gives 0 without calling the reader. For example, with size 10,
  // offset 8 and len 5, len is cut to 2.
  if (offset >= size_) return std::size_t{0};
  len = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(len), size_ - offset));
  return read_at_(offset, buf, len);
}

}  // namespace tavo::http
