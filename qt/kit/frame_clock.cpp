/*
 * Keeps one shared clock that repaints attached widgets on common frames. attach records each
 * widget with its animating test and repaint callback, and watches its Show, Hide and destruction.
 * refresh recomputes whether a widget is active, and updateRunning runs the FrameTicker only while
 * some widget is. Each driver step reaches tick, which skips a repeated 1/30 s slot, re-checks
 * every widget and repaints the active ones before emitting frame. freeze pins now() for tests and
 * clears the last slot so the next tick draws.
 */
#include "qt/kit/frame_clock.h"

#include "qt/kit/motion_gate.h"
#include "qt/kit/window_sight.h"

#include <QAbstractAnimation>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>

// Rides Qt's animation driver, so frames come without timers of our own and tests can step them.
class FrameTicker : public QAbstractAnimation
{
public:
    // Parented to the clock, so Qt deletes it with the clock.
    explicit FrameTicker(FrameClock *clock) : QAbstractAnimation(clock), m_clock(clock) {}
    // A duration of -1 keeps the animation running until it is stopped.
    int duration() const override { return -1; }

protected:
    // Qt passes the milliseconds since start; tick uses them as the frame time only while the
    // clock is frozen.
    void updateCurrentTime(int ms) override { m_clock->tick(ms); }

private:
    FrameClock *m_clock;
};

FrameClock &FrameClock::instance()
{
    // Created on first use; every later call returns the same clock.
    static FrameClock *clock = new FrameClock;
    return *clock;
}

FrameClock::FrameClock(QObject *parent) : QObject(parent), m_ticker(new FrameTicker(this))
{
    // Whenever WindowSight reports a change, every attached widget's activity is recomputed.
    connect(&WindowSight::instance(), &WindowSight::changed, this, &FrameClock::refreshAll);
}

double FrameClock::wallSeconds()
{
    using namespace std::chrono;
    constexpr double kReferenceUnix = 978307200.0;  // 2001-01-01T00:00:00Z
    // Microseconds keep precision below a millisecond before the epoch is shifted.
    const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return double(us) / 1e6 - kReferenceUnix;
}

double FrameClock::now() const { return m_frozen ? *m_frozen : wallSeconds(); }

double FrameClock::phase(double t, double period)
{
    if (period <= 0)
        return 0;
    // Example: phase(7.5, 2) = 1.5 / 2 = 0.75. A negative t gives a negative result, since fmod
    // keeps the sign of t.
    return std::fmod(t, period) / period;
}

double FrameClock::frac(double v)
{
    // Example: frac(-0.25) gives r = -0.25, then 0.75. The last check maps an r that rounds up to
    // exactly 1, such as a tiny negative v plus 1, to 0.
    double r = v - std::trunc(v);
    if (r < 0)
        r += 1;
    return r >= 1 ? 0 : r;
}

int FrameClock::framesForTurn(double turnSeconds, double maxDegrees)
{
    // The negated comparisons send NaN to the full rate as well.
    if (!(turnSeconds > 0) || !(maxDegrees > 0))
        return kFramesPerSecond;
    // A turn every 2 s at 5° a frame needs ceil(360 / 10) = 36, clamped to 30; a turn every 60 s
    // needs ceil(1.2) = 2.
    return std::clamp(int(std::ceil(360 / (maxDegrees * turnSeconds))), 1, int(kFramesPerSecond));
}

double FrameClock::onGrid(double fps)
{
    constexpr double half = kFramesPerSecond / 2.0;
    if (!(fps > 0))
        return half;
    if (fps > half)
        return kFramesPerSecond;
    // Divides 15 by a whole number: fps 4 gives floor(15 / 4) = 3, so 5 frames a second; any fps
    // above 15 takes the full 30.
    return half / std::floor(half / fps);
}

bool FrameClock::nextFrame(double t, double fps, long long &slot)
{
    // The slot is the count of whole frames elapsed at that rate; fps is held at 1e-3 or more, so
    // a zero rate still moves on once every 1000 s.
    const long long now = (long long)std::floor(t * std::max(fps, 1e-3));
    if (now == slot)
        return false;
    slot = now;
    return true;
}

void FrameClock::freeze(double t)
{
    m_frozen = t;
    // The next tick then draws even if its slot matches the old one, and each widget repaints at
    // once to show the frozen time.
    m_lastSlot = -1;
    for (const Entry &e : std::as_const(m_entries))
        if (e.widget)
            e.widget->update();
}

void FrameClock::unfreeze()
{
    m_frozen.reset();
    m_lastSlot = -1;
}

void FrameClock::attach(QWidget *widget, std::function<bool()> animating, Repaint repaint)
{
    if (!widget)
        return;
    // Attaching a widget again only replaces its callbacks; the filter and the destroyed hook are
    // installed once.
    if (!m_entries.contains(widget)) {
        widget->installEventFilter(this);
        // A destroyed widget leaves both tables without a call to detach, and the ticker stops if
        // no active widget remains.
        connect(widget, &QObject::destroyed, this, [this, widget] {
            m_entries.remove(widget);
            m_active.remove(widget);
            updateRunning();
        });
    }
    m_entries.insert(widget, Entry{widget, std::move(animating), std::move(repaint)});
    refresh(widget);
}

void FrameClock::detach(QWidget *widget)
{
    // Detaching a widget that was never attached does nothing.
    if (!m_entries.remove(widget))
        return;
    widget->removeEventFilter(this);
    disconnect(widget, &QObject::destroyed, this, nullptr);
    m_active.remove(widget);
    updateRunning();
}

bool FrameClock::isRunning() const { return m_ticker->state() == QAbstractAnimation::Running; }

bool FrameClock::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        refresh(static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}

void FrameClock::refresh(QWidget *widget)
{
    const auto it = m_entries.constFind(widget);
    // A widget is active only while attached, allowed by MotionGate and either without an
    // animating test or with one that returns true.
    const bool active = it != m_entries.constEnd() && MotionGate::open(widget) && (!it->animating || it->animating());
    if (active)
        m_active.insert(widget, true);
    else
        m_active.remove(widget);
    updateRunning();
}

void FrameClock::refreshAll()
{
    const QList<QWidget *> widgets = m_entries.keys();
    for (QWidget *w : widgets)
        refresh(w);
}

void FrameClock::updateRunning()
{
    const bool want = !m_active.isEmpty();
    if (want && !isRunning()) {
        // Cleared so the first tick after a restart always draws.
        m_lastSlot = -1;
        m_ticker->start();
    } else if (!want && isRunning()) {
        m_ticker->stop();
    }
}

void FrameClock::tick(int driverMs)
{
    // Frames fall on wall-clock slots of 1/30 s, so every animation is in step with every other. A frozen
    // clock still paces its frames by the animation driver, which tests step by hand.
    const double t = now();
    const long long slot =
        m_frozen ? (long long)driverMs * kFramesPerSecond / 1000 : (long long)std::floor(t * kFramesPerSecond);
    if (slot == m_lastSlot)
        return;
    m_lastSlot = slot;
    // The keys are copied so that the loop is not upset by repaint callbacks that change the
    // tables.
    const QList<QWidget *> widgets = m_entries.keys();
    for (QWidget *w : widgets) {
        // Re-checked on every slot, so an animating test that turns false stops the widget without
        // an explicit refresh.
        refresh(w);
        if (!m_active.contains(w))
            continue;
        const Repaint repaint = m_entries.value(w).repaint;
        // A widget without its own repaint is updated whole.
        if (repaint)
            repaint(t);
        else
            w->update();
    }
    emit frame(t);
}
