#pragma once

#include <atomic>
#include <cstdint>

#include "internal/platform/http/request_body.h"

namespace tavo::encoder {

class uploader;

// What one attempt's watchdog reads: when the body was last read and whether all of it was.
struct AttemptWatch {
  std::atomic<std::int64_t> n{0};         // bytes of this attempt
  std::atomic<std::int64_t> lastRead{0};  // steady clock, nanoseconds
  std::atomic<bool> eof{false};
  void stamp();
};

// The body of one upload attempt: streams the open file, counts each byte once (a resend after a
// rewind is not counted again), stamps every read and reports progress.
class countReader {
 public:
  countReader(int fd, std::int64_t size, uploader& u, AttemptWatch& watch)
      : r_(fd), size_(size), u_(u), watch_(watch) {}

  RequestBody body();

 private:
  Result<std::size_t> Read(std::int64_t offset, char* buf, std::size_t len);

  int r_;
  std::int64_t size_;
  uploader& u_;
  AttemptWatch& watch_;
  std::int64_t highWater_ = 0;
};

}  // namespace tavo::encoder
