#pragma once

#include "internal/encoder/emit.h"
#include "internal/encoder/job_options.h"
#include "internal/platform/base/context.h"
#include "internal/platform/base/result.h"

namespace tavo::encoder {

// Carries one job from the server's settings to a verified video.
Result<RunResult> Run(const Context::Ptr& ctx, const Emit& emit, const JobOptions& options);

}  // namespace tavo::encoder
