#include "qt/kit/motion_gate.h"

#include "qt/kit/reduced_motion.h"
#include "qt/kit/window_sight.h"

namespace MotionGate {

bool open(const QWidget *viewer)
{
    if (!viewer || ReducedMotion::on())
        return false;
    WindowSight &sight = WindowSight::instance();
    return sight.seen(viewer) || sight.aboutToBeSeen(viewer);
}

}  // namespace MotionGate
