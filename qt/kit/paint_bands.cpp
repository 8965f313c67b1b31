/*
 * Splits tall fills and picture copies into horizontal strips, so each painter call stays below
 * the height at which Qt's raster engine uses its thread pool. draw repeats the caller's drawing
 * under one band clip at a time. copy cuts a picture into kCopyRows-high source strips and places
 * each one at its logical position.
 */
#include "qt/kit/paint_bands.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

void PaintBands::draw(QPainter &p, const QRectF &area, const std::function<void()> &draw)
{
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Band height in logical units is kRows device rows over pixel ratio and vertical scale; for
    // example, 88 / (2 × 1) = 44 at ratio 2. The 1e-3 floor keeps a zero scale from dividing by
    // zero.
    const double band = kRows / (dpr * std::max(std::abs(p.transform().m22()), 1e-3));
    if (area.height() <= band || QThreadPool::globalInstance()->contains(QThread::currentThread())) {
        draw();
        return;
    }
    for (double y = area.top(); y < area.bottom(); y += band) {
        p.save();
        p.setClipRect(QRectF(area.left(), y, area.width(), std::min(band, area.bottom() - y)), Qt::IntersectClip);
        draw();
        p.restore();
    }
}

namespace {

void inBands(QPointF at, QSize pixels, double dpr, const std::function<void(const QRectF &, const QRectF &)> &draw)
{
    for (int y = 0; y < pixels.height(); y += PaintBands::kCopyRows) {
        const int h = std::min(PaintBands::kCopyRows, pixels.height() - y);
        draw(QRectF(at.x(), at.y() + y / dpr, pixels.width() / dpr, h / dpr), QRectF(0, y, pixels.width(), h));
    }
}

}  // namespace

void PaintBands::copy(QPainter &painter, QPointF at, const QImage &picture)
{
    inBands(at, picture.size(), picture.devicePixelRatio(),
            [&](const QRectF &to, const QRectF &from) { painter.drawImage(to, picture, from); });
}

void PaintBands::copy(QPainter &painter, QPointF at, const QPixmap &picture)
{
    inBands(at, picture.size(), picture.devicePixelRatio(),
            [&](const QRectF &to, const QRectF &from) { painter.drawPixmap(to, picture, from); });
}
