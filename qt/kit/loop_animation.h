#pragma once

#include "qt/kit/value_animation.h"
#include <QEasingCurve>

// A self-starting animation that repeats forever from 0 to 1 (and back when reversing),
// after an optional delay; the widget reads value() when it paints. Like the frame clock it changes at most
// 30 times a second, and it pauses while its parent widget may not move (MotionGate).
class LoopAnimation : public ValueAnimation
{
    Q_OBJECT

public:
    LoopAnimation(int periodMs, QEasingCurve curve, bool autoreverse, int delayMs = 0, QObject *parent = nullptr);

    // Fewer changes a second for slow loops (at most the frame clock's 30).
    void setFramesPerSecond(int fps);

    // Eased progress of the current cycle; 0 before the delay has passed and while stopped.
    double value() const { return m_value; }
    static double valueAt(int elapsedMs, int periodMs, const QEasingCurve &curve, bool autoreverse, int delayMs);

protected:
    void updateCurrentTime(int currentTime) override;
    void updateState(State newState, State oldState) override;

private:
    int m_period;
    QEasingCurve m_curve;
    bool m_autoreverse;
    int m_delay;
    double m_value = 0;
    double m_shown = 0;  // the value last announced
    long long m_lastSlot = -1;
    int m_fps;
};
