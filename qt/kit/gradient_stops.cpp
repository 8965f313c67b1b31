/*
 * Adapts stop lists and angular gradients to the way Qt places and keeps stops.
 */
#include "qt/kit/gradient_stops.h"

#include <algorithm>
#include <cmath>

namespace GradientStops {

QGradientStops normalised(const QGradientStops &stops)
{
    constexpr double kNudge = 1e-6;
    QGradientStops out;
    double last = -1;
    for (const QGradientStop &stop : stops) {
        // std::clamp returns NaN unchanged, so a NaN location is set to 0 explicitly.
        double at = std::clamp(double(stop.first), 0.0, 1.0);
        if (std::isnan(double(stop.first)))
            at = 0;
        // Example: 0.5, 0.5 and 0.3 become 0.5, 0.500001 and 0.500002.
        if (at <= last)
            at = last + kNudge;
        // Once a stop sits at 1, every stop after it is dropped.
        if (at > 1)
            continue;
        out.append({at, stop.second});
        last = at;
    }
    return out;
}

QConicalGradient angular(QPointF centre, const QList<QColor> &colors, double rotationDegrees)
{
    QConicalGradient g(centre, -rotationDegrees);
    const int n = int(colors.size());
    if (n == 1)
        g.setColorAt(0, colors.front());
    // Three colours get locations 1, 0.5 and 0, reversing Qt's counter-clockwise order. An empty
    // list leaves the gradient without stops.
    for (int i = 0; i < n && n > 1; ++i)
        g.setColorAt(1.0 - double(i) / (n - 1), colors[i]);
    return g;
}

}  // namespace GradientStops
