#pragma once

#include <QRectF>
#include <functional>

class QImage;
class QPainter;
class QPixmap;
class QPointF;

// Qt's raster engine hands every fill that covers 96 device rows or more to its thread pool in slices and
// waits for them; on a busy or pinned core the hand-offs cost more than the fill itself. Drawing a tall
// shape in bands keeps each fill on the painting thread. A thread of that pool fills in place already, so
// there the shape is drawn once.
namespace PaintBands {
inline constexpr int kRows = 88;
// A copy under a clip of several pieces makes a span per piece and row, and an antialiased shape several
// a row: copies and fills of such shapes go in bands this short.
inline constexpr int kCopyRows = 22;

// Lays picture on with its top left corner at at (logical coordinates), in bands of kCopyRows.
void copy(QPainter &painter, QPointF at, const QImage &picture);
void copy(QPainter &painter, QPointF at, const QPixmap &picture);

// Runs draw once per band of area (in the painter's coordinates), clipped to that band.
void draw(QPainter &painter, const QRectF &area, const std::function<void()> &draw);
}  // namespace PaintBands
