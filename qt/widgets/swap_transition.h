#pragma once

#include "qt/kit/transition.h"

#include <QPixmap>
#include <QWidget>
#include <functional>

// The swap of two screens in one place, drawn over them while it runs: the outgoing screen as a still picture
// fading and scaling away, the incoming one fading and scaling in from its own picture. The incoming screen is
// live in its place underneath the whole time, so focus, clicks and accessible names are already its own; the
// overlay takes no clicks.
class SwapTransition : public QWidget
{
    Q_OBJECT

public:
    struct Motion {
        double outgoingScale = 1;  // the outgoing screen's scale at the end
        double incomingScale = 1;  // the incoming screen's scale at the start
    };
    // The incoming screen's picture, taken anew on every frame so its own motion shows; none: the incoming
    // screen shows live underneath (the outgoing picture must then be opaque).
    using Picture = std::function<QPixmap()>;

    SwapTransition(Timing timing, QWidget *parent);

    // Starts over the parent's whole area. backdrop, when given, is drawn under both pictures, else the
    // window colour is when the incoming screen has a picture.
    void run(const QPixmap &outgoing, Picture incoming, Motion motion, const QPixmap &backdrop = {});
    bool isRunning() const { return m_transition->isMoving(); }
    // Progress of the run, 1 when none runs.
    double progress() const { return m_transition->value(); }
    // The scale and opacity of each screen at progress p.
    static double outgoingScaleAt(const Motion &motion, double p) { return 1 + (motion.outgoingScale - 1) * p; }
    static double incomingScaleAt(const Motion &motion, double p)
    {
        return motion.incomingScale + (1 - motion.incomingScale) * p;
    }
    static double outgoingOpacityAt(double p);
    static double incomingOpacityAt(double p);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void frame();

    Transition *m_transition;
    QPixmap m_outgoing;
    QPixmap m_incoming;
    QPixmap m_backdrop;
    Picture m_picture;
    Motion m_motion;
};
