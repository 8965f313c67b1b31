#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavo::process {

// Keeps the last `limit` bytes of a stream, so a chatty child costs bounded memory.
class TailBuffer {
 public:
  explicit TailBuffer(std::size_t limit) : limit_(limit) {}

  void append(std::string_view data);
  // Bytes were dropped from the front.
  bool truncated() const { return truncated_ || buf_.size() > limit_; }
  // The kept bytes; after a cut they start on a UTF-8 boundary.
  std::string take();

 private:
  std::size_t limit_;
  std::string buf_;
  bool truncated_ = false;
};

}  // namespace tavo::process
