#pragma once

#include "qt/kit/spring.h"

#include "qt/kit/value_animation.h"

class QWidget;

// Drives a Spring from Qt's animation driver and reports each new value; stops once settled. The parent
// widget is the one whose sight the spring asks for (MotionGate): without one to be seen in, it only jumps.
class SpringAnimation : public ValueAnimation
{
    Q_OBJECT

public:
    SpringAnimation(double response, double dampingFraction, double value = 0, QObject *parent = nullptr);

    double value() const { return m_spring.value(); }
    double target() const { return m_spring.target(); }
    double velocity() const { return m_spring.velocity(); }

    // Springs towards target from where it is, keeping its velocity; jumps there when its widget may not move
    // (less motion, or nobody to see it), and when it may no longer while the spring runs.
    void animateTo(double target);
    void animateTo(double target, double response, double dampingFraction);
    // Sets the value at once, without motion.
    void jumpTo(double value);
    // Distance below which the motion ends.
    void setTolerance(double tolerance) { m_tolerance = tolerance; }

protected:
    void updateCurrentTime(int currentTime) override;
    void updateState(State newState, State oldState) override;

private:
    Spring m_spring;
    QWidget *m_viewer;
    int m_last = 0;
    double m_tolerance = 1e-3;
};
