#include "qt/kit/loop_animation.h"

#include "qt/kit/frame_clock.h"
#include "qt/kit/motion_gate.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

LoopAnimation::LoopAnimation(int periodMs, QEasingCurve curve, bool autoreverse, int delayMs, QObject *parent)
    : ValueAnimation(parent), m_period(std::max(periodMs, 1)), m_curve(std::move(curve)), m_autoreverse(autoreverse),
      m_delay(std::max(delayMs, 0)), m_fps(FrameClock::kFramesPerSecond)
{
    MotionGate::follow(this, qobject_cast<QWidget *>(parent));
}

double LoopAnimation::valueAt(int elapsedMs, int periodMs, const QEasingCurve &curve, bool autoreverse, int delayMs)
{
    const int t = elapsedMs - delayMs;
    if (t <= 0 || periodMs <= 0)
        return 0;
    const int cycle = t / periodMs;
    double p = double(t % periodMs) / periodMs;
    if (autoreverse && cycle % 2 == 1)
        p = 1 - p;
    return curve.valueForProgress(p);
}

void LoopAnimation::setFramesPerSecond(int fps) { m_fps = std::clamp(fps, 1, int(FrameClock::kFramesPerSecond)); }

void LoopAnimation::updateCurrentTime(int currentTime)
{
    m_value = valueAt(currentTime, m_period, m_curve, m_autoreverse, m_delay);
    // Changes are announced on the frame clock's wall-clock slots, so a loop repaints together with the
    // clock's motions and not on frames of its own; a frozen clock (tests, screenshots) leaves the loop's own
    // time to pace them.
    const FrameClock &clock = FrameClock::instance();
    const long long slot =
        clock.isFrozen() ? (long long)currentTime * m_fps / 1000 : (long long)std::floor(clock.now() * m_fps);
    if (slot == m_lastSlot)
        return;
    m_lastSlot = slot;
    if (m_value == m_shown)
        return;
    m_shown = m_value;
    emit valueChanged(m_value);
}

void LoopAnimation::updateState(State newState, State)
{
    if (newState == Stopped)
        m_lastSlot = -1;
    if (newState == Stopped && (m_value != 0 || m_shown != 0)) {
        m_value = m_shown = 0;
        emit valueChanged(0);
    }
}
