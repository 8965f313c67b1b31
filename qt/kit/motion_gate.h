#pragma once

#include <functional>

class QAbstractAnimation;
class QWidget;

// Whether a widget may move now, asked the same way by every motion of the kit, looping or one-shot: not
// while less motion is asked for (ReducedMotion), and only while someone can see the widget (WindowSight)
// or is about to, its window being shown but not yet exposed. A motion that may not move shows its end
// state, or stands still where it is.
namespace MotionGate {

bool open(const QWidget *viewer);

// A loop: paused while viewer may not move, resumed where it was once it may.
void follow(QAbstractAnimation *loop, QWidget *viewer);
// A one-shot motion (a spring, a knob's slide), which its owner starts only while open(viewer): stopped
// when viewer may no longer move while it runs, and showEnd then shows its end state.
void endWhenClosed(QAbstractAnimation *motion, QWidget *viewer, std::function<void()> showEnd);

}  // namespace MotionGate
