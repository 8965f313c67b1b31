#pragma once

#include <sched.h>

#include <vector>

// The cores a process may use and the affinity sets made of them, for pinning the bench or its children.
namespace bench {

// The cores this process may use (taskset chooses), lowest first; empty when they cannot be read.
std::vector<int> ownCores();
// An affinity set of exactly these cores.
cpu_set_t cpuSetOf(const std::vector<int>& cores);

}  // namespace bench
