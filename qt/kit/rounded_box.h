#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// A plain rounded box: one fill and a rim of one colour just inside its edge. Kept per size, radius, colours
// and pixel ratio, and laid on as a copy in bands: boxes repaint with every drift step of the backdrop, and
// filling and stroking them anew went through Qt's thread pool.
namespace RoundedBox {
// Either colour may be transparent; the rim's centre line runs rimWidth / 2 inside box.
void paint(QPainter &painter, const QRectF &box, double radius, const QColor &fill, const QColor &rim,
           double rimWidth = 1);
}  // namespace RoundedBox
