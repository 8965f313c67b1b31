#include "bench/idle/quiet_core.h"

#include <QElapsedTimer>
#include <algorithm>
#include <sched.h>

namespace {

// Integer work that stays in registers: what it measures is the core, not memory.
double referenceLoopMs()
{
    QElapsedTimer t;
    t.start();
    volatile unsigned sink = 0;
    unsigned x = 2463534242u;
    for (int i = 0; i < 20'000'000; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
    }
    sink = x;
    (void)sink;
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

QList<CoreSpeed> rankCores(const QList<int> &cores)
{
    cpu_set_t before;
    sched_getaffinity(0, sizeof(before), &before);
    QList<CoreSpeed> out;
    for (int core : cores) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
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
