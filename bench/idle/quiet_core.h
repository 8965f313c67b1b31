#pragma once

#include <QList>
#include <vector>

// On a shared or virtual machine some cores run slower than others for minutes at a time, and a program
// measured there costs more CPU time for the same work. The bench measures on the quietest core it has.
struct CoreSpeed {
    int core = -1;
    double ms = 0;  // one fixed reference loop there, best of a few runs
};

// Every core of cores timed on the reference loop, the quickest first.
QList<CoreSpeed> rankCores(const std::vector<int> &cores);
