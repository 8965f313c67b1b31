/*
 * Creates a fresh JobRun for each call and runs it once; its folder lock is released when Run
 * returns.
 */
#include "internal/encoder/job/pipeline.h"

#include "internal/encoder/job/job_run.h"

namespace tavo::encoder {

Result<JobResult> Run(const Context::Ptr& ctx, const Emit& emit, const JobOptions& options,
                      const PipelineTimings& timings) {
  return JobRun(ctx, emit, options, timings).run();
}

}  // namespace tavo::encoder
