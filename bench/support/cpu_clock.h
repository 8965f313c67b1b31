#pragma once

// Measuring on a busy machine: the process's own CPU time, its painting helpers' threads included (Qt's
// raster engine hands large fills to its pool), and one core for the whole process so that they cannot spread
// the work across others.
namespace bench {

double processCpuSeconds();
// The calling thread's own CPU time.
double threadCpuSeconds();
// Pins the process to the first core it may use (taskset chooses); false (and said on stderr) when it cannot.
bool pinToOneCore(const char* program);

}  // namespace bench
