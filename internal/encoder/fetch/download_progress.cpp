/*
 * Counts the bytes a download has received across threads and turns them into throttled progress
 * events with a rate and, when the size is known, a fraction.
 */
#include "internal/encoder/fetch/download_progress.h"
#include "internal/encoder/core/events.h"

#include <algorithm>

namespace tavo::encoder {

using namespace std::chrono_literals;

DownloadProgress::DownloadProgress(Emit emit, std::int64_t total)
    : emit_(std::move(emit)), total_(total), start_(std::chrono::steady_clock::now()), throttle_(300ms) {}

void DownloadProgress::report(bool final) {
  if (!throttle_.allow(final) || !emit_) return;
  std::int64_t done = this->done();
  // Elapsed time is floored at 0.1 s so an early report never divides by a near-zero time.
  double secs =
      std::max(0.1, std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
  if (total_ > 0)
    emit_(downloadProgressEvent(done, double(done) / secs, std::min(double(done) / double(total_), 1.0),
                                total_));
  else
    emit_(downloadProgressEvent(done, double(done) / secs));
}

}  // namespace tavo::encoder
