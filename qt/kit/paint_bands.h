#pragma once

#include <QRectF>
#include <functional>

class QPainter;

// Qt's raster engine hands every fill that covers 96 device rows or more to its thread pool in slices and
// waits for them; on a busy or pinned core the hand-offs cost more than the fill itself. Drawing a tall
// shape in bands keeps each fill on the painting thread. A thread of that pool fills in place already, so
// there the shape is drawn once.
class PaintBands
{
public:
    static constexpr int kRows = 88;

    // Runs draw once per band of area (in the painter's coordinates), clipped to that band.
    static void draw(QPainter &painter, const QRectF &area, const std::function<void()> &draw);
};
