#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "internal/encoder/core/emit.h"
#include "internal/platform/base/throttle.h"

namespace tavo::encoder {

// The progress of one direct download, shared by its range workers.
class DownloadProgress {
 public:
  // total: bytes, -1 or 0 when unknown.
  DownloadProgress(Emit emit, std::int64_t total);

  void add(std::int64_t bytes) { done_.fetch_add(bytes, std::memory_order_relaxed); }
  std::int64_t done() const { return done_.load(std::memory_order_relaxed); }
  // Emits a progress event at most once per 300 ms, unless final.
  void report(bool final);

 private:
  Emit emit_;
  std::int64_t total_;
  std::atomic<std::int64_t> done_{0};
  std::chrono::steady_clock::time_point start_;
  Throttle throttle_;
};

}  // namespace tavo::encoder
