#pragma once

#include <chrono>

#include "internal/encoder/job/pipeline.h"

namespace tavo::encoder {

// Waits of the device agent (tests shorten them).
struct WatchTimings {
  using ms = std::chrono::milliseconds;
  // Least gap between the starts of two heartbeats.
  ms beatGap{5500};
  // Next heartbeat after a success, idle and while a task runs.
  ms idleInterval{20000};
  ms busyInterval{6000};
  // First pause after a failure; it doubles up to three times, never past the interval.
  ms failureUnit{5000};
  // While a task runs, a file list younger than this is not sent again.
  ms listKeptFor{20000};
  // Long poll: pause after a failure, after "pending", and least length of one round.
  ms pollErrorPause{10000};
  ms pollPendingPause{6000};
  ms pollLeast{1000};
  // A folder scan slower than this is not waited for.
  ms scanWait{8000};
  // Source download: pause between attempts, least gap between progress lines.
  ms sourceRetryWait{3000};
  ms sourceProgressGap{1000};
  // A source download slower than one byte a second over this long counts as broken.
  ms sourceStall{60000};
  // Least gap between two progress lines of a task.
  ms taskProgressGap{1000};
  // How long the way out waits for the running task's last line.
  ms shutdownWait{10000};
  // How long the last heartbeat on the way out may take.
  ms lastBeatLimit{3000};
  PipelineTimings pipeline;
};

}  // namespace tavo::encoder
