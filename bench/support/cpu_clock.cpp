#include "bench/support/cpu_clock.h"

#include <sched.h>
#include <cstdio>
#include <ctime>

namespace bench {

double processCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

bool pinToOneCore(const char* program) {
  // The first core the process may use: `taskset -c N bench` chooses it.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  int core = 0;
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
    while (core < CPU_SETSIZE - 1 && !CPU_ISSET(core, &allowed)) ++core;
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  if (sched_setaffinity(0, sizeof(set), &set) == 0) return true;
  std::fprintf(stderr, "%s: could not pin to one core; numbers may be optimistic\n", program);
  return false;
}

}  // namespace bench
