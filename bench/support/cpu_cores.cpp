/*
 * Reads the cores this process may run on into an ascending list, and turns any list of core
 * numbers back into an affinity set.
 */
#include "bench/support/cpu_cores.h"

namespace bench {

std::vector<int> ownCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  sched_getaffinity(0, sizeof(set), &set);
  std::vector<int> out;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) out.push_back(c);
  return out;
}

cpu_set_t cpuSetOf(const std::vector<int>& cores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cores) CPU_SET(c, &set);
  return set;
}

}  // namespace bench
