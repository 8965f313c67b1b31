/*
 * Decides whether a widget's motion may run, and keeps loops and one-shot motions in step with
 * that answer. open joins the reduced-motion setting with WindowSight's seen and about-to-be-seen
 * checks. follow and endWhenClosed hook lambdas onto WindowSight::changed, so every change
 * re-checks open for their viewer. A loop the gate pauses carries the tavoGated property, and only
 * such a pause is resumed here.
 */
#include "qt/kit/motion_gate.h"

#include "qt/kit/reduced_motion.h"
#include "qt/kit/window_sight.h"

#include <QAbstractAnimation>
#include <QPointer>
#include <QWidget>

namespace MotionGate {

bool open(const QWidget *viewer)
{
    if (!viewer || ReducedMotion::on())
        return false;
    WindowSight &sight = WindowSight::instance();
    return sight.seen(viewer) || sight.aboutToBeSeen(viewer);
}

void follow(QAbstractAnimation *loop, QWidget *viewer)
{
    if (!loop || !viewer)
        return;
    // viewer is a QPointer, so a call that comes after the widget is gone does nothing. Each
    // connection uses loop as its context, so it ends when loop does.
    auto gate = [loop, viewer = QPointer<QWidget>(viewer)] {
        if (!viewer)
            return;
        const bool seen = open(viewer);
        if (!seen && loop->state() == QAbstractAnimation::Running) {
            loop->setProperty("tavoGated", true);
            loop->pause();
        } else if (seen && loop->state() == QAbstractAnimation::Paused && loop->property("tavoGated").toBool()) {
            loop->setProperty("tavoGated", false);
            loop->resume();
        }
    };
    QObject::connect(&WindowSight::instance(), &WindowSight::changed, loop, gate);
    // Started unseen (or while nobody looks): paused at once, after the start has settled.
    QObject::connect(loop, &QAbstractAnimation::stateChanged, loop, [loop, gate](QAbstractAnimation::State now) {
        // Queued so the gate runs once start() has returned and the state has settled. A stop
        // clears the mark, so an owner's later pause is never resumed by the gate.
        if (now == QAbstractAnimation::Running)
            QMetaObject::invokeMethod(loop, gate, Qt::QueuedConnection);
        else if (now == QAbstractAnimation::Stopped)
            loop->setProperty("tavoGated", false);
    });
}

void endWhenClosed(QAbstractAnimation *motion, QWidget *viewer, std::function<void()> showEnd)
{
    if (!motion || !viewer)
        return;
    QObject::connect(&WindowSight::instance(), &WindowSight::changed, motion,
                     [motion, viewer = QPointer<QWidget>(viewer), showEnd = std::move(showEnd)] {
                         if (!viewer || motion->state() != QAbstractAnimation::Running || open(viewer))
                             return;
                         motion->stop();
                         showEnd();
                     });
}

}  // namespace MotionGate
