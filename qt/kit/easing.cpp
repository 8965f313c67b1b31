/*
 * Builds the kit's timing curves. The two eased curves are cubic Bézier splines from (0,0) to
 * (1,1); each is built once on first call and returned by value.
 */
#include "qt/kit/easing.h"

#include <QPointF>

namespace Easing {

namespace {
// Only the two inner control points vary; the segment's start at (0,0) and its end at (1,1) stay
// fixed.
QEasingCurve bezier(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}
}  // namespace

QEasingCurve linear() { return QEasingCurve(QEasingCurve::Linear); }
QEasingCurve easeOut()
{
    static const QEasingCurve c = bezier(0, 0, 0.58, 1);
    return c;
}
QEasingCurve easeInOut()
{
    static const QEasingCurve c = bezier(0.42, 0, 0.58, 1);
    return c;
}

}  // namespace Easing
