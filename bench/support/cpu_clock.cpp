#include "bench/support/cpu_clock.h"

#include "bench/support/cpu_cores.h"

#include <sched.h>
#include <cstdio>
#include <ctime>

namespace bench {
namespace {

double secondsOf(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

}  // namespace

double processCpuSeconds() {
  return secondsOf(CLOCK_PROCESS_CPUTIME_ID);
}

double threadCpuSeconds() {
  return secondsOf(CLOCK_THREAD_CPUTIME_ID);
}

bool pinToOneCore(const char* program) {
  // The first core the process may use: `taskset -c N bench` chooses it.
  const std::vector<int> cores = ownCores();
  const cpu_set_t set = cpuSetOf({cores.empty() ? 0 : cores.front()});
  if (sched_setaffinity(0, sizeof(set), &set) == 0) return true;
  std::fprintf(stderr, "%s: could not pin to one core; numbers may be optimistic\n", program);
  return false;
}

}  // namespace bench
