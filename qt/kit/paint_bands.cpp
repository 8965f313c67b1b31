#include "qt/kit/paint_bands.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

void PaintBands::draw(QPainter &p, const QRectF &area, const std::function<void()> &draw)
{
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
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
