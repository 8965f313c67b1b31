/*
 * Paints named symbols. Names found in the local SVG table are drawn here, and every other name is
 * passed on to IconSet. A local SVG is rendered into a transparent image sized in device pixels,
 * recoloured with the brush using SourceIn so only the drawing's shape keeps colour, and then
 * drawn into the target box. has answers for both sources at once.
 */
#include "installer/screens/symbols.h"

#include "qt/kit/icon_set.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace {

const QHash<QString, QByteArray> &drawings()
{
    // A function-local static, so the table is built once, on first use.
    static const QHash<QString, QByteArray> svgs{
        {QStringLiteral("cpu"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill-rule="evenodd" d="M9 2h1.5v2.5h3V2H15v2.5h1A3.5 3.5 0 0 1 19.5 8v1H22v1.5h-2.5v3H22V15h-2.5v1a3.5 3.5 0 0 1-3.5 3.5h-1V22h-1.5v-2.5h-3V22H9v-2.5H8A3.5 3.5 0 0 1 4.5 16v-1H2v-1.5h2.5v-3H2V9h2.5V8A3.5 3.5 0 0 1 8 4.5h1zm0 5.5v7h6v-7z"/></svg>)"},
        {QStringLiteral("icloud.and.arrow.up"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill-rule="evenodd" d="M6.5 19a4.5 4.5 0 0 1-.6-9A6.5 6.5 0 0 1 18.5 9a5 5 0 0 1-.5 10h-4v-1.6h4a3.4 3.4 0 0 0 .2-6.8h-1.2l-.1-1.1A4.9 4.9 0 0 0 7.3 10.8l-.1.9-1 .1a2.9 2.9 0 0 0 .3 5.6H10V19zM12 10l3.5 3.5-1.1 1.1-1.6-1.6V21h-1.6v-8l-1.6 1.6-1.1-1.1z"/></svg>)"},
        {QStringLiteral("checkmark.seal"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill-rule="evenodd" d="M12 1.5l2.6 1.9 3.2-.1 1 3 2.6 1.9-1 3.1 1 3-2.6 1.9-1 3.1-3.2-.1L12 22.5l-2.6-1.9-3.2.1-1-3.1L2.6 15.7l1-3-1-3.1 2.6-1.9 1-3 3.2.1zm0 2-2 1.5-2.5-.1-.8 2.4-2 1.5.8 2.3-.8 2.4 2 1.4.8 2.4 2.5-.1 2 1.5 2-1.5 2.5.1.8-2.4 2-1.4-.8-2.4.8-2.3-2-1.5-.8-2.4-2.5.1zm3.6 5.3 1.2 1.1-5.8 6.2-3.7-3.6 1.1-1.2 2.5 2.4z"/></svg>)"},
        {QStringLiteral("sparkles"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path d="M10 2l1.8 5.2L17 9l-5.2 1.8L10 16l-1.8-5.2L3 9l5.2-1.8zM18 13l.9 2.6 2.6.9-2.6.9L18 20l-.9-2.6-2.6-.9 2.6-.9z"/></svg>)"},
    };
    return svgs;
}

}  // namespace

namespace Symbols {

bool has(const QString &name) { return drawings().contains(name) || IconSet::has(name); }

void paint(QPainter &painter, const QString &name, const QRectF &box, const QBrush &brush)
{
    const auto it = drawings().constFind(name);
    // Any name missing from the table goes to IconSet.
    if (it == drawings().constEnd()) {
        IconSet::paint(painter, name, box, brush);
        return;
    }
    // Without a device, the image is built at ratio 1.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Sized in device pixels so it stays sharp on high-density screens. The 1 × 1 floor keeps an
    // empty box from producing a null image.
    QImage mask((box.size() * dpr).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer(*it).render(&m, QRectF(QPointF(0, 0), QSizeF(mask.size())));
        // SourceIn keeps the brush only where the SVG left alpha, which tints the drawing's shape.
        m.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // Mapping the box back onto the image's origin, in device pixels, places a gradient or
        // pattern brush where it would fall on the target.
        m.translate(-box.topLeft() * dpr);
        m.scale(dpr, dpr);
        m.fillRect(box, brush);
    }
    // Marking the image with its ratio makes drawImage place it at the box's logical size.
    mask.setDevicePixelRatio(dpr);
    painter.drawImage(box.topLeft(), mask);
}

}  // namespace Symbols
