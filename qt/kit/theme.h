#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

// The palette every view of both applications paints with.
namespace Theme {

QColor bg();
QColor accent();
QColor accent2();
QColor violet();
QColor ok();
QColor bad();
QColor text2();
QColor text3();

// accent → accent2 from the leading edge centre to the trailing edge centre of rect.
QLinearGradient accentGradient(const QRectF &rect);

// The colour with its opacity replaced by opacity (clamped to 0…1).
QColor withOpacity(QColor color, double opacity);
// The colour a share t of the way from a to b (alpha too); t is clamped to 0..1.
QColor mix(const QColor &a, const QColor &b, double t);

// White at the given opacity.
QColor white(double opacity);

}  // namespace Theme
