#include "bench/idle/quiet_core.h"

#include "bench/support/cpu_cores.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdint>
#include <sched.h>
#include <vector>

namespace {

// What slows painting on a shared core is mostly memory: a neighbour's traffic in the caches and the memory
// bus. The reference loop blends a window-sized buffer into another, as a repaint does.
double referenceLoopMs()
{
    static std::vector<uint32_t> from(1440 * 900, 0x80402010u), to(1440 * 900, 0x10204080u);
    QElapsedTimer t;
    t.start();
    for (int pass = 0; pass < 8; ++pass)
        for (size_t i = 0; i < to.size(); ++i) {
            const uint32_t a = from[i], b = to[i];
            to[i] = ((a & 0xfefefefeu) >> 1) + ((b & 0xfefefefeu) >> 1) + uint32_t(pass);
        }
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

QList<CoreSpeed> rankCores(const std::vector<int> &cores)
{
    cpu_set_t before;
    sched_getaffinity(0, sizeof(before), &before);
    QList<CoreSpeed> out;
    for (int core : cores) {
        const cpu_set_t one = bench::cpuSetOf({core});
        if (sched_setaffinity(0, sizeof(one), &one) != 0)
            continue;
        double best = 1e9;
        for (int run = 0; run < 3; ++run)
            best = std::min(best, referenceLoopMs());
        out.append({core, best});
    }
    sched_setaffinity(0, sizeof(before), &before);
    std::sort(out.begin(), out.end(), [](const CoreSpeed &a, const CoreSpeed &b) { return a.ms < b.ms; });
    return out;
}
