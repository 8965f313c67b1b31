#pragma once

// Measuring on a busy machine: the calling thread's own CPU time, and one core for the whole process so that
// painting helpers cannot spread the work (and hide it) across others.
namespace bench {

double threadCpuSeconds();
// Returns false (and says so on stderr) when the process cannot be pinned.
bool pinToOneCore(const char* program);

}  // namespace bench
