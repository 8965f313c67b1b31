#pragma once

#include <chrono>

#include "internal/encoder/core/emit.h"
#include "internal/encoder/core/job_options.h"
#include "internal/platform/base/context.h"
#include "internal/platform/base/result.h"

namespace tavo::encoder {

// Waits of the pipeline (tests shorten them).
struct PipelineTimings {
  std::chrono::milliseconds claimRenewal{std::chrono::seconds(240)};
  // A link download slower than one byte a second over this long counts as broken.
  std::chrono::milliseconds linkStall{std::chrono::seconds(60)};
  // How long a job folder held by another process is waited for: a run stopped a moment ago
  // (its parent killed, say) still pauses and lets go, and the release of its duplicate claim
  // alone may take 10 s.
  std::chrono::milliseconds busyWait{std::chrono::seconds(12)};
};

// Carries one job from the server's settings to a verified video. A DuplicateStopError means the
// duplicate check said stop; an error while ctx is cancelled means the job was stopped.
Result<JobResult> Run(const Context::Ptr& ctx, const Emit& emit, const JobOptions& options,
                      const PipelineTimings& timings = {});

}  // namespace tavo::encoder
