#include "tools/shots/settle.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

bool runUntil(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Events of other threads and of the web engine's processes arrive meanwhile; no busy wait.
        QThread::msleep(5);
    }
    return done();
}
