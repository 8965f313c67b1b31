#include "bench/support/cpu_clock.h"

#include <sched.h>
#include <cstdio>
#include <ctime>

namespace bench {

double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

bool pinToOneCore(const char* program) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(0, &set);
  if (sched_setaffinity(0, sizeof(set), &set) == 0) return true;
  std::fprintf(stderr, "%s: could not pin to one core; numbers may be optimistic\n", program);
  return false;
}

}  // namespace bench
