#pragma once

#include "internal/encoder/core/job_options.h"
#include "internal/platform/base/context.h"

namespace tavo::encoder {

// The long-running device agent: heartbeats, server tasks and the watched folder.
Error Watch(const Context::Ptr& ctx, const WatchOptions& options);

}  // namespace tavo::encoder
