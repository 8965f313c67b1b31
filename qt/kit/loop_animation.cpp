#include "qt/kit/loop_animation.h"

#include "qt/kit/frame_clock.h"
#include "qt/kit/window_sight.h"

#include <QWidget>
#include <algorithm>

LoopAnimation::LoopAnimation(int periodMs, QEasingCurve curve, bool autoreverse, int delayMs, QObject *parent)
    : ValueAnimation(parent), m_period(std::max(periodMs, 1)), m_curve(std::move(curve)), m_autoreverse(autoreverse),
      m_delay(std::max(delayMs, 0)), m_fps(FrameClock::kFramesPerSecond)
{
    WindowSight::follow(this, qobject_cast<QWidget *>(parent));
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
    const int slot = int((long long)currentTime * m_fps / 1000);
    if (slot == m_lastSlot)
        return;
    m_lastSlot = slot;
    const double v = valueAt(currentTime, m_period, m_curve, m_autoreverse, m_delay);
    if (v == m_value)
        return;
    m_value = v;
    emit valueChanged(v);
}

void LoopAnimation::updateState(State newState, State)
{
    if (newState == Stopped)
        m_lastSlot = -1;
    if (newState == Stopped && m_value != 0) {
        m_value = 0;
        emit valueChanged(0);
    }
}
