#include "uploader/kit/icon_set.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace {

// 24×24 artwork; shapes are black, only their coverage matters.
const QHash<QString, QByteArray> &artwork()
{
    static const QHash<QString, QByteArray> svgs = {
        {QStringLiteral("arrow.down.circle.fill"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill-rule="evenodd" d="M2 12a10 10 0 1 0 20 0a10 10 0 1 0 -20 0Z
M11 6.5h2v6.7l2.8-2.8l1.4 1.4L12 17l-5.2-5.2l1.4-1.4l2.8 2.8Z"/></svg>)"},
        {QStringLiteral("square.and.arrow.down.on.square"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round">
<path d="M9 5.2V4.6a2 2 0 0 1 2-2h8.4a2 2 0 0 1 2 2V13a2 2 0 0 1-2 2h-1.2"/>
<path d="M8.6 8.8H5a2 2 0 0 0-2 2v8.6a2 2 0 0 0 2 2h9.4a2 2 0 0 0 2-2v-8.6a2 2 0 0 0-2-2h-2"/>
<path d="M10.6 4.5v11.2M7.6 12.7l3 3l3-3"/></g></svg>)"},
        {QStringLiteral("person"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linecap="round">
<circle cx="12" cy="7.8" r="4.1"/><path d="M4.3 20.6c0-4.2 3.4-6.6 7.7-6.6s7.7 2.4 7.7 6.6"/></g></svg>)"},
        {QStringLiteral("lock"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linejoin="round">
<rect x="5" y="10.5" width="14" height="10.5" rx="2.2"/><path d="M8 10.5V7.4a4 4 0 0 1 8 0v3.1"/></g></svg>)"},
        {QStringLiteral("checkmark"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill="none" stroke="#000" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"
d="M5 12.8l4.4 4.4L19 7.2"/></svg>)"},
    };
    return svgs;
}

}  // namespace

bool IconSet::has(const QString &name) { return artwork().contains(name); }

QImage IconSet::mask(const QString &name, QSize pixels)
{
    static QHash<QString, QImage> cache;
    if (!has(name) || pixels.isEmpty())
        return {};
    const QString key = QStringLiteral("%1@%2x%3").arg(name).arg(pixels.width()).arg(pixels.height());
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(artwork().value(name));
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
    p.end();
    if (cache.size() > 256)
        cache.clear();
    cache.insert(key, image);
    return image;
}

void IconSet::paint(QPainter &painter, const QString &name, const QRectF &box, const QBrush &brush)
{
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() * painter.transform().m11() : 1.0;
    const QSize pixels(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr)));
    QImage tinted = mask(name, pixels);
    if (tinted.isNull())
        return;
    {
        QPainter p(&tinted);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.scale(pixels.width() / box.width(), pixels.height() / box.height());
        p.translate(-box.topLeft());
        p.fillRect(box, brush);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(box, tinted);
    painter.restore();
}
