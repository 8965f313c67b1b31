#pragma once

#include "internal/platform/base/context.h"
#include "internal/platform/base/result.h"
#include "internal/platform/process/command.h"
#include "internal/platform/process/outcome.h"

namespace tavo::process {

// Runs `cmd` to its end and reports how it ended; any exit code or signal is an Outcome.
// The error is a StartError when the program could not be started, or the context's error when
// it had already ended. When `ctx` (may be null) ends, the child's whole group gets SIGKILL.
// The environment drops the variables given to withholdFromChildren. Line callbacks run on this
// thread.
Result<Outcome> run(const Context::Ptr& ctx, const Command& cmd);

}  // namespace tavo::process
