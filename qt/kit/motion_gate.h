#pragma once

class QWidget;

// Whether a widget may move now, asked the same way by every motion of the kit, looping or one-shot: not
// while less motion is asked for (ReducedMotion), and only while someone can see the widget (WindowSight)
// or is about to, its window being shown but not yet exposed. A motion that may not move shows its end
// state, or stands still where it is.
namespace MotionGate {

bool open(const QWidget *viewer);

}  // namespace MotionGate
