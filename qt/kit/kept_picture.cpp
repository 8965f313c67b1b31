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
    const QSize pixels(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr)));
    const QString full =
        key + QStringLiteral(":%1x%2@%3").arg(pixels.width()).arg(pixels.height()).arg(dpr, 0, 'f', 2);
    QPixmap pm;
    if (!QPixmapCache::find(full, &pm)) {
        pm = QPixmap(pixels);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        draw(p, QRectF(QPointF(0, 0), box.size()));
        p.end();
        QPixmapCache::insert(full, pm);
    }
    PaintBands::copy(painter, box.topLeft(), pm);
}
