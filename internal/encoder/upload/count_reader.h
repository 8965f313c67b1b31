#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

#include "internal/platform/http/request_body.h"

namespace tavo::encoder {

// What one attempt's watchdog reads: when the body was last read and whether all of it was.
struct AttemptWatch {
  std::atomic<std::int64_t> n{0};         // bytes of this attempt
  std::atomic<std::int64_t> lastRead{0};  // steady clock, nanoseconds
  std::atomic<bool> eof{false};
  void stamp();
};

// The body of one upload attempt: streams the open file, counts each byte once (a resend after a
// rewind is not counted again), stamps every read and hands each read's new bytes (maybe 0) to
// `onRead`, on the transfer's thread.
class countReader {
 public:
  using OnRead = std::function<void(std::int64_t fresh)>;

  countReader(int fd, std::int64_t size, AttemptWatch& watch, OnRead onRead)
      : r_(fd), size_(size), watch_(watch), on_read_(std::move(onRead)) {}

  http::RequestBody body();

 private:
  Result<std::size_t> Read(std::int64_t offset, char* buf, std::size_t len);

  int r_;
  std::int64_t size_;
  AttemptWatch& watch_;
  OnRead on_read_;
  std::int64_t high_water_ = 0;
};

}  // namespace tavo::encoder
