#pragma once

#include <sys/types.h>

#include <string>

#include "internal/platform/base/result.h"
#include "internal/platform/base/unique_fd.h"
#include "internal/platform/process/command.h"
#include "internal/platform/process/process_registry.h"

namespace tavo::process {

// A started child: its pid, which is also its process group, and the reading ends of its pipes.
struct SpawnedChild {
  pid_t pid = -1;
  // Standard output, with standard error when merged; non-blocking.
  UniqueFd out;
  // Standard error; invalid when merged.
  UniqueFd err;
  // The isolated child's way out (Command::isolatedPort); invalid otherwise.
  UniqueFd listener;
};

// Forks and executes `path` for `cmd` in a group of its own, standard input from /dev/null,
// default signal dispositions, an empty signal mask and SIGKILL when the spawning thread ends.
// The group is in `registry` before the program runs; a failed start leaves nothing behind.
Result<SpawnedChild> spawnChild(const std::string& path, const Command& cmd, ProcessRegistry& registry);

}  // namespace tavo::process
