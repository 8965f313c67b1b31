#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "internal/platform/base/result.h"

namespace tavo::http {

// A request body of known size, read by position so a transfer can rewind and resend it.
class RequestBody {
 public:
  // Reads up to len bytes at offset; 0 before the end is an error (the source shrank).
  using ReadAt = std::function<Result<std::size_t>(std::int64_t offset, char* buf, std::size_t len)>;

  RequestBody(std::int64_t size, ReadAt readAt);
  static RequestBody fromString(std::string data);
  // Streams from an open file that the caller keeps open for the whole request.
  static RequestBody fromFile(int fd, std::int64_t size);

  std::int64_t size() const { return size_; }
  Result<std::size_t> readAt(std::int64_t offset, char* buf, std::size_t len) const;

 private:
  std::int64_t size_;
  ReadAt read_at_;
};

}  // namespace tavo::http
