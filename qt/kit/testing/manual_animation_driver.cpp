#include "qt/kit/testing/manual_animation_driver.h"

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QCoreApplication>

#include <algorithm>

namespace {

// Never ends, so Qt keeps its animation timer (and its time base) alive between the tests' animations;
// otherwise each restart re-reads the real clock.
class KeepAlive : public QAbstractAnimation
{
public:
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override {}
};

class SteppedDriver : public QAnimationDriver
{
public:
    SteppedDriver()
    {
        install();
        (new KeepAlive)->start();
        QCoreApplication::processEvents();
    }
    qint64 elapsed() const override { return m_ms; }
    void forward(int ms)
    {
        m_ms += ms;
        advance();
    }

private:
    qint64 m_ms = 0;
};

SteppedDriver &shared()
{
    static SteppedDriver *driver = new SteppedDriver;
    return *driver;
}

}  // namespace

namespace tavo::test {

ManualAnimationDriver::ManualAnimationDriver() { shared(); }

long long ManualAnimationDriver::elapsed() const { return shared().elapsed(); }

void ManualAnimationDriver::step(int ms)
{
    QCoreApplication::processEvents();
    while (ms > 0) {
        const int tick = std::min(ms, 16);
        ms -= tick;
        shared().forward(tick);
        QCoreApplication::processEvents();
    }
}

}  // namespace tavo::test
