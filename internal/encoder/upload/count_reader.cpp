/*
 * Feeds one upload attempt's body from a file descriptor by positioned reads. Each read updates
 * the shared AttemptWatch that the attempt's watchdog polls: it stamps the time, adds only bytes
 * beyond the furthest offset read so far, and sets eof once the announced size is reached. The
 * new-byte count then goes to the optional callback.
 */
#include "internal/encoder/upload/count_reader.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "internal/platform/base/errno_error.h"

namespace tavo::encoder {

void AttemptWatch::stamp() {
  // Nanoseconds since the steady clock's epoch, comparable only with other readings of the same
  // clock.
  lastRead = std::chrono::duration_cast<std::chrono::nanoseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
                 .count();
}

http::RequestBody countReader::body() {
  return http::RequestBody(
      size_, [this](std::int64_t offset, char* buf, std::size_t len) { return Read(offset, buf, len); });
}

Result<std::size_t> countReader::Read(std::int64_t offset, char* buf, std::size_t len) {
  ssize_t got;
  do {
    // pread uses the given offset and leaves the descriptor's position alone, so a rewind just
    // asks for an earlier offset; interrupted reads are retried.
    got = ::pread(r_, buf, len, offset);
  } while (got < 0 && errno == EINTR);
  // errno is saved before the stamp, so no later call can overwrite it.
  const int code = errno;
  // Every read, failed or not, counts as activity for the watchdog.
  watch_.stamp();
  if (got < 0) return errnoError(code, "读取上传文件失败");
  std::int64_t end = offset + got;
  std::int64_t fresh = 0;
  // For example, reading 0 to 65536 adds 65536; a resend of that range adds 0; reading on to
  // 100000 adds 34464.
  if (end > high_water_) {
    fresh = end - high_water_;
    high_water_ = end;
    watch_.n += fresh;
  }
  // The transfer stops asking once the announced length is out, so the end is known here.
  if (end >= size_) watch_.eof = true;
  // The callback gets 0 for reads that only resend bytes.
  if (on_read_) on_read_(fresh);
  return static_cast<std::size_t>(got);
}

}  // namespace tavo::encoder
