/*
 * Runs a Spring on Qt's animation ticks and emits each new value. animateTo retargets and starts
 * the driver, or jumps to the target when MotionGate keeps the viewer still. jumpTo stops and
 * resets. m_last holds the previous tick so each update steps by only the time elapsed since then.
 */
#include "qt/kit/spring_animation.h"

#include "qt/kit/motion_gate.h"

#include <QWidget>

SpringAnimation::SpringAnimation(double response, double dampingFraction, double value, QObject *parent)
    : ValueAnimation(parent), m_spring(response, dampingFraction, value), m_viewer(qobject_cast<QWidget *>(parent))
{
    MotionGate::endWhenClosed(this, m_viewer, [this] { jumpTo(target()); });
}

void SpringAnimation::animateTo(double target)
{
    m_spring.setTarget(target);
    // Less motion asked for, or nobody to see it: the end state at once.
    if (!MotionGate::open(m_viewer) || m_spring.isSettled(m_tolerance)) {
        jumpTo(target);
        return;
    }
    if (state() != Running)
        start();
}

void SpringAnimation::animateTo(double target, double response, double dampingFraction)
{
    m_spring.setParameters(response, dampingFraction);
    animateTo(target);
}

void SpringAnimation::jumpTo(double value)
{
    stop();
    const bool changed = value != m_spring.value();
    m_spring.reset(value);
    if (changed)
        emit valueChanged(value);
}

void SpringAnimation::updateState(State newState, State oldState)
{
    if (newState == Running && oldState == Stopped)
        m_last = 0;
}

void SpringAnimation::updateCurrentTime(int currentTime)
{
    // Steps by the time since the previous tick: ticks at 16 and then 32 ms each step 0.016 s, and
    // a zero or backward delta changes nothing. m_last is zeroed on each fresh start, so the first
    // tick counts from zero.
    const int delta = currentTime - m_last;
    m_last = currentTime;
    if (delta <= 0)
        return;
    m_spring.step(delta / 1000.0);
    if (m_spring.isSettled(m_tolerance)) {
        // Snaps exactly onto the target before the final emit.
        m_spring.reset(m_spring.target());
        emit valueChanged(m_spring.value());
        stop();
        return;
    }
    emit valueChanged(m_spring.value());
}
