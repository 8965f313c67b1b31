#pragma once

// Measuring on a busy machine: the calling thread's own CPU time, and one core for the whole process so that
// painting helpers cannot spread the work (and hide it) across others.
namespace bench {

double threadCpuSeconds();
// Pins the process to the first core it may use (taskset chooses); false (and said on stderr) when it cannot.
bool pinToOneCore(const char* program);

}  // namespace bench
