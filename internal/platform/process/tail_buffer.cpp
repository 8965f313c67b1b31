#include "internal/platform/process/tail_buffer.h"

#include "internal/platform/process/utf8_cut.h"

namespace tavo::process {

void TailBuffer::append(std::string_view data) {
  if (data.size() >= limit_) {
    truncated_ = truncated_ || data.size() > limit_ || !buf_.empty();
    buf_.assign(data.substr(data.size() - limit_));
    return;
  }
  buf_.append(data);
  // Trim only once the excess is as large as what we keep, so appends stay amortised O(1).
  if (buf_.size() >= 2 * limit_) {
    buf_.erase(0, buf_.size() - limit_);
    truncated_ = true;
  }
}

std::string TailBuffer::take() {
  if (buf_.size() > limit_) {
    buf_.erase(0, buf_.size() - limit_);
    truncated_ = true;
  }
  std::string out = truncated_ ? std::string(utf8Start(buf_)) : std::move(buf_);
  buf_.clear();
  return out;
}

}  // namespace tavo::process
