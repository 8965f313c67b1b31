/*
 * Waits ms milliseconds in short slices, handling pending events between sleeps.
 */
#include "bench/idle/pause.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

namespace Pause {

void forMs(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Sleep capped at 20 ms, at least 1.
        QThread::msleep(std::min<qint64>(20, std::max<qint64>(1, ms - t.elapsed())));
    }
}

}  // namespace Pause
