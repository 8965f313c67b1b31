#pragma once

#include <string>

#include "internal/platform/process/exit_status.h"

namespace tavo::process {

// What a child that was started left behind.
struct Outcome {
  ExitStatus status;
  // The context ended while the child ran, so its group was killed.
  bool cancelled = false;
  // Standard output (with standard error when merged), unless it went to a line callback.
  std::string output;
  // Output went past Command::outputLimit and only its last bytes are kept.
  bool outputTruncated = false;
  // The last bytes of standard error, starting on a UTF-8 boundary; empty when merged.
  std::string errorTail;
};

}  // namespace tavo::process
