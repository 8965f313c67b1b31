#include "qt/kit/mouse_tracker.h"

QPointF MouseTracker::step()
{
    if (!target) {
        smooth = kNoPointer;
    } else if (smooth.x() < -500) {
        // The pointer has just come in: show the glow where it is, without easing in from off screen.
        smooth = *target;
    } else {
        smooth += (*target - smooth) * 0.15;
    }
    return smooth;
}
