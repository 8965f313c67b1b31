#include "qt/kit/kept_picture.h"

#include "qt/kit/paint_bands.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <algorithm>
#include <cmath>

namespace {

void roomForPanes()
{
    // Window-sized panes are a few megabytes each; the default 10 MB would throw them out every frame.
    static const bool once = [] {
        QPixmapCache::setCacheLimit(std::max(QPixmapCache::cacheLimit(), 64 * 1024));
        return true;
    }();
    Q_UNUSED(once);
}

}  // namespace

void KeptPicture::paint(QPainter &painter, const QRectF &box, const QString &key,
                        const std::function<void(QPainter &, const QRectF &)> &draw)
{
    if (box.isEmpty())
        return;
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (painter.transform().type() > QTransform::TxTranslate || dpr <= 0) {
        draw(painter, box);
        return;
    }
    roomForPanes();
    // The picture is laid on at whole device pixels; the part of a pixel the box starts at is drawn into it,
    // in eighths, so the copy matches the shape drawn in place.
    const auto split = [dpr](double v, int *eighths) {
        const double device = v * dpr;
        double whole = std::floor(device);
        *eighths = int(std::lround((device - whole) * 8));
        if (*eighths == 8) {
            whole += 1;
            *eighths = 0;
        }
        return whole / dpr;
    };
    int ex = 0, ey = 0;
    const QPointF at(split(box.x(), &ex), split(box.y(), &ey));
    const QPointF offset(ex / 8.0 / dpr, ey / 8.0 / dpr);
    const QSize pixels(int(std::ceil((box.width() + offset.x()) * dpr)),
                       int(std::ceil((box.height() + offset.y()) * dpr)));
    const QString full =
        key +
        QStringLiteral(":%1x%2+%3+%4@%5").arg(pixels.width()).arg(pixels.height()).arg(ex).arg(ey).arg(dpr, 0, 'f', 2);
    QPixmap pm;
    if (!QPixmapCache::find(full, &pm)) {
        pm = QPixmap(pixels);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        draw(p, QRectF(offset, box.size()));
        p.end();
        QPixmapCache::insert(full, pm);
    }
    PaintBands::copy(painter, at, pm);
}
