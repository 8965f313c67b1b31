#pragma once

#include "internal/encoder/core/job_options.h"
#include "internal/encoder/device/watch_timings.h"
#include "internal/platform/base/context.h"

namespace tavo::encoder {

// The long-running device agent: heartbeats, server tasks and the watched folder, until ctx is
// cancelled (no error) or the server ends it (DeviceDisabledError, LoginExpiredError). On the way
// out the running task is stopped and its last line awaited for a short while.
Error Watch(const Context::Ptr& ctx, const WatchOptions& options, const WatchTimings& timings = {});

}  // namespace tavo::encoder
