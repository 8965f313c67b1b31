/*
 * Clamps each reading to 0.999 and, under the lock, forwards only readings above the best so far.
 */
#include "internal/transcode/progress_meter.h"

#include <algorithm>

namespace tavo::transcode {

void ProgressMeter::report(double fraction) {
  if (!callback_ || !(fraction > 0)) return;
  fraction = std::min(fraction, 0.999);
  std::lock_guard lock(mu_);
  if (fraction <= best_) return;
  best_ = fraction;
  callback_(fraction);
}

}  // namespace tavo::transcode
