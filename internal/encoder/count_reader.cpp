/*
 * Serves one upload attempt's body from an open file by offset. Each read stamps the attempt's
 * watch, even a read that fails, and only bytes past the furthest end read so far are added to the
 * attempt's count and the uploader's count.
 */
#include "internal/encoder/count_reader.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "internal/encoder/uploader.h"

namespace tavo::encoder {

void AttemptWatch::stamp() {
  lastRead = std::chrono::duration_cast<std::chrono::nanoseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
                 .count();
}

RequestBody countReader::body() {
  return RequestBody(
      size_, [this](std::int64_t offset, char* buf, std::size_t len) { return Read(offset, buf, len); });
}

Result<std::size_t> countReader::Read(std::int64_t offset, char* buf, std::size_t len) {
  ssize_t got;
  do {
    got = ::pread(r_, buf, len, offset);
  } while (got < 0 && errno == EINTR);
  watch_.stamp();
  if (got < 0) return Error(std::string("读取上传文件失败: ") + std::strerror(errno));
  std::int64_t end = offset + got;
  // Example: reading 0–64 KiB, rewinding and reading it again, then reading 64–128 KiB counts 128
  // KiB in all, not 192.
  if (end > highWater_) {
    std::int64_t fresh = end - highWater_;
    highWater_ = end;
    watch_.n += fresh;
    u_.sent += fresh;
  }
  // The transfer stops asking once the announced length is out, so the end is known here.
  if (end >= size_) watch_.eof = true;
  u_.progress(false);
  return static_cast<std::size_t>(got);
}

}  // namespace tavo::encoder
