/*
 * Builds timings that map elapsed seconds to a progress from 0 to 1, and runs one of them as a Qt
 * animation. A curve is looked up directly, while a spring is simulated again from rest in fixed
 * steps on each query, so valueAt and totalSeconds agree for the same Timing. Transition::play
 * resets to 0 and starts, unless MotionGate refuses the viewer, in which case it jumps to the end.
 * WindowSight changes re-check the gate while a run is going, and each driver tick stores the
 * current value but emits progressed only when the frame clock opens a new slot.
 */
#include "qt/kit/transition.h"

#include "qt/kit/easing.h"
#include "qt/kit/frame_clock.h"
#include "qt/kit/motion_gate.h"
#include "qt/kit/spring.h"
#include "qt/kit/window_sight.h"

#include <QWidget>
#include <algorithm>

namespace {
// A spring is simulated in steps this long, the same whatever the frame rate, so a value at a time is
// always the same number.
constexpr double kSpringStep = 1.0 / 240;
// Give up on a spring that has not settled by then.
constexpr double kSpringLimit = 5;
}  // namespace

Timing Timing::eased(QEasingCurve curve, double seconds, double delay)
{
    Timing t;
    t.kind = Kind::Curve;
    t.curve = std::move(curve);
    t.seconds = seconds;
    t.delay = delay;
    return t;
}

Timing Timing::spring(double response, double damping, double delay)
{
    Timing t;
    t.kind = Kind::Spring;
    t.response = response;
    t.damping = damping;
    t.delay = delay;
    return t;
}

Timing Timing::standard() { return eased(Easing::easeInOut(), 0.35); }

double Timing::valueAt(double elapsed) const
{
    // The delay is taken off first, so any time up to and including the delay gives 0.
    const double s = elapsed - delay;
    if (s <= 0)
        return 0;
    if (kind == Kind::Curve)
        return seconds <= 0 || s >= seconds ? 1 : curve.valueForProgress(s / seconds);
    Spring spring(response, damping, 0);
    spring.setTarget(1);
    // The last step is cut to what remains, so s = 0.01 steps 1/240, 1/240, then about 0.00167,
    // and lands on s exactly; the cost grows with elapsed.
    for (double done = 0; done < s; done += kSpringStep) {
        spring.step(std::min(kSpringStep, s - done));
        // Settled or past the limit gives exactly 1, not the spring's near-1 value.
        if (spring.isSettled() || done > kSpringLimit)
            return 1;
    }
    return spring.value();
}

double Timing::totalSeconds() const
{
    if (kind == Kind::Curve)
        return delay + std::max(seconds, 0.0);
    Spring spring(response, damping, 0);
    spring.setTarget(1);
    double s = 0;
    // Counts the same fixed steps valueAt takes until the spring settles, capped just past
    // kSpringLimit.
    while (!spring.isSettled() && s <= kSpringLimit) {
        spring.step(kSpringStep);
        s += kSpringStep;
    }
    return delay + s;
}

Transition::Transition(Timing timing, QObject *parent) : QAbstractAnimation(parent), m_timing(std::move(timing))
{
    // A change in any window's sight reaches viewerChanged, which filters for this run's viewer.
    connect(&WindowSight::instance(), &WindowSight::changed, this, &Transition::viewerChanged);
}

void Transition::play(QWidget *viewer)
{
    // The viewer is stored before the gate check so later sight changes test the same widget;
    // stop() makes a replay restart from 0.
    m_viewer = viewer;
    stop();
    if (!MotionGate::open(viewer)) {
        // Listeners still get progressed(1) and ended when nothing moves.
        finish();
        return;
    }
    m_value = 0;
    m_slot = -1;
    emit progressed(m_value);
    start();
}

void Transition::finish()
{
    // Stopping first means no tick can emit after ended.
    stop();
    m_value = 1;
    emit progressed(m_value);
    emit ended();
}

void Transition::viewerChanged()
{
    // Only a running transition is cut short; a stopped one ignores sight changes.
    if (isMoving() && !MotionGate::open(m_viewer))
        finish();
}

void Transition::updateCurrentTime(int currentTime)
{
    const double elapsed = currentTime / 1000.0;
    // duration() is -1, so the driver never ends the run itself; this check does, and for a spring
    // it simulates the whole motion on every tick.
    if (elapsed >= m_timing.totalSeconds()) {
        finish();
        return;
    }
    // value() is always now's; the widgets hear of it once a frame.
    m_value = m_timing.valueAt(elapsed);
    if (FrameClock::nextFrame(elapsed, FrameClock::kFramesPerSecond, m_slot))
        emit progressed(m_value);
}
