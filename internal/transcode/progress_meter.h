#pragma once

#include <functional>
#include <mutex>

namespace tavo::transcode {

// Merges progress readings from several sources into one rising fraction below 1; the callback
// only sees a value when it is larger than every earlier one, and never two calls at once.
class ProgressMeter {
 public:
  using Callback = std::function<void(double)>;

  explicit ProgressMeter(Callback callback) : callback_(std::move(callback)) {}

  void report(double fraction);

 private:
  std::mutex mu_;
  Callback callback_;
  double best_ = 0;
};

}  // namespace tavo::transcode
