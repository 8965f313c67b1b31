/*
 * Paints rounded boxes through KeptPicture, keyed by radius, colours and rim width; draw does the
 * fill and stroke whenever a picture has to be made.
 */
#include "qt/kit/rounded_box.h"

#include "qt/kit/glass_painter.h"
#include "qt/kit/kept_picture.h"

#include <QPainter>

namespace {

void draw(QPainter &p, const QRectF &box, double radius, const QColor &fill, const QColor &rim, double rimWidth)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (fill.alpha() > 0)
        p.fillPath(GlassPainter::roundedRect(box, radius), fill);
    if (rim.alpha() > 0 && rimWidth > 0) {
        // The pen is centred on the path, so moving it in by half its width and shrinking the
        // radius by the same amount keeps the whole rim inside box. For example, width 2 gives an
        // inset of 1.
        const double inset = rimWidth / 2;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(rim, rimWidth));
        p.drawPath(GlassPainter::roundedRect(box.adjusted(inset, inset, -inset, -inset), radius - inset));
    }
    p.restore();
}

}  // namespace

void RoundedBox::paint(QPainter &painter, const QRectF &box, double radius, const QColor &fill, const QColor &rim,
                       double rimWidth)
{
    const QString key = QStringLiteral("kit-box:%1:%2:%3:%4")
                            .arg(radius, 0, 'f', 2)
                            .arg(fill.rgba(), 0, 16)
                            .arg(rim.rgba(), 0, 16)
                            .arg(rimWidth, 0, 'f', 2);
    KeptPicture::paint(painter, box, key,
                       [&](QPainter &p, const QRectF &at) { draw(p, at, radius, fill, rim, rimWidth); });
}
