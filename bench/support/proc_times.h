#pragma once

#include <sys/types.h>

// Another process's CPU time as the kernel counts it in /proc, for measuring a program the bench starts.
namespace bench {

// utime + stime of the process itself (not of its children), in seconds; -1 when it is gone. parent, when
// given, receives its parent's id.
double procCpuSeconds(pid_t pid, pid_t* parent = nullptr);
// The same for pid and every process below it that is still running.
double procTreeCpuSeconds(pid_t pid);

}  // namespace bench
