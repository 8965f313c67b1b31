#pragma once

#include <QRectF>
#include <functional>

class QPainter;

// Qt's raster engine hands every fill that covers 96 device rows or more to its thread pool in slices and
// waits for them; on a busy or pinned core the hand-offs cost more than the fill itself. Drawing a tall
// shape in bands keeps each fill on the painting thread.
class PaintBands
{
public:
    // Bands for fills that make one span a row (rectangles, shapes drawn without antialiasing), and for
    // antialiased outlines, whose every edge pixel is a span of its own.
    static constexpr int kRows = 88;
    static constexpr int kOutlineRows = 20;

    // Runs draw once per band of area (in the painter's coordinates), clipped to that band of rows device rows.
    static void draw(QPainter &painter, const QRectF &area, const std::function<void()> &draw, int rows = kRows);
};
