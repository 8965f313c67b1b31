#pragma once

#include <QAbstractAnimation>
#include <QEasingCurve>
#include <QPointer>

class QWidget;

// How a one-shot change moves from 0 to 1: a timing curve over a duration, or a spring (response in seconds,
// damping fraction) that may overshoot; either after a delay.
struct Timing {
    enum class Kind { Curve, Spring };
    Kind kind = Kind::Curve;
    QEasingCurve curve;
    double seconds = 0.35;
    double response = 0.5;
    double damping = 1;
    double delay = 0;

    static Timing eased(QEasingCurve curve, double seconds, double delay = 0);
    static Timing spring(double response, double damping, double delay = 0);
    // A change made "with the default animation": ease in and out over 0.35 s.
    static Timing standard();

    // Progress at elapsed seconds since the start; exactly 1 once the motion is over.
    double valueAt(double elapsed) const;
    // Seconds until the motion is over (a spring: until it has settled).
    double totalSeconds() const;
};

// One run of a Timing on Qt's animation driver, so tests step it by hand. It reports new values at most once
// a frame of the kit's frame clock, and shows its end state at once when the viewer may not move (MotionGate:
// motion reduced, or hidden, minimised, covered), so a window nobody sees never animates.
class Transition : public QAbstractAnimation
{
    Q_OBJECT

public:
    explicit Transition(Timing timing, QObject *parent = nullptr);

    int duration() const override { return -1; }
    const Timing &timing() const { return m_timing; }
    double value() const { return m_value; }
    bool isMoving() const { return state() == Running; }

    // Starts from 0 (or ends at once, see above); viewer is the widget whose sight the motion follows.
    void play(QWidget *viewer);
    // Jumps to the end state.
    void finish();

signals:
    void progressed(double value);
    void ended();

protected:
    void updateCurrentTime(int currentTime) override;

private:
    void viewerChanged();

    Timing m_timing;
    QPointer<QWidget> m_viewer;
    double m_value = 1;
    long long m_slot = -1;
};
