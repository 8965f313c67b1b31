/*
 * Keeps the shared palette as functions returning function-local static colours, each built once
 * on first call from RGB fractions, plus helpers deriving colours from them: a left-to-right
 * accent gradient, opacity replacement, a linear mix and white at a given opacity.
 */
#include "qt/kit/theme.h"

#include <algorithm>

namespace Theme {

namespace {
QColor rgb(double r, double g, double b, double a = 1.0)
{
    // Converting to float because Qt 6 QColor::fromRgbF takes floats.
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}
}  // namespace

QColor bg()
{
    static const QColor c = rgb(0.035, 0.043, 0.067);
    return c;
}
QColor accent()
{
    static const QColor c = rgb(1, 0.6, 0.07);
    return c;
}
QColor accent2()
{
    static const QColor c = rgb(1, 0.78, 0.35);
    return c;
}
QColor violet()
{
    static const QColor c = rgb(0.95, 0.35, 0.2);
    return c;
}
QColor ok()
{
    static const QColor c = rgb(0.25, 0.85, 0.55);
    return c;
}
QColor bad()
{
    static const QColor c = rgb(1, 0.36, 0.4);
    return c;
}
QColor text2()
{
    static const QColor c = rgb(1, 1, 1, 0.8);
    return c;
}
QColor text3()
{
    static const QColor c = rgb(1, 1, 1, 0.58);
    return c;
}

QLinearGradient accentGradient(const QRectF &rect)
{
    QLinearGradient g(QPointF(rect.left(), rect.center().y()), QPointF(rect.right(), rect.center().y()));
    g.setColorAt(0, accent());
    g.setColorAt(1, accent2());
    return g;
}

QColor withOpacity(QColor color, double opacity)
{
    // Out-of-range opacity is clamped, so 1.4 gives full alpha and -0.2 none.
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    const double p = std::clamp(t, 0.0, 1.0);
    // Every channel, alpha included, is interpolated; mix of opaque black and white at 0.5 gives
    // mid-grey at 0.5 in each channel.
    const auto lerp = [p](float x, float y) { return float(x + (y - x) * p); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
                            lerp(a.alphaF(), b.alphaF()));
}

QColor white(double opacity) { return withOpacity(Qt::white, opacity); }

}  // namespace Theme
