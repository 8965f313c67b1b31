/*
 * Paints the kit's glass in layers: a white frosting, the optional tint, a hover and press lift, a
 * sheen over the top and a graded rim. paint draws straight into any shape. paintRounded builds a
 * cache key from the radius, the look and the pointer state rounded to 1/64, then hands
 * KeptPicture a callback that runs paint on a rounded rectangle, so identical surfaces reuse one
 * picture. roundedRect and capsule supply the shapes.
 */
#include "qt/kit/glass_painter.h"

#include "qt/kit/kept_picture.h"
#include "qt/kit/theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Pointer feedback and tints animate; cached steps of 1/64 look the same and keep the cache small.
int step64(double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 64)); }

}  // namespace

QPainterPath GlassPainter::roundedRect(const QRectF &rect, double radius)
{
    QPainterPath path;
    // The radius is clamped to half the shorter side and kept at zero or more: radius 20 on a
    // 100×30 rect becomes 15.
    const double r = std::max(0.0, std::min({radius, rect.width() / 2, rect.height() / 2}));
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath GlassPainter::capsule(const QRectF &rect)
{
    // Half the shorter side, so a wide rect gets fully round ends and a tall one round top and
    // bottom.
    return roundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

void GlassPainter::paint(QPainter &painter, const QPainterPath &shape, const GlassLook &look, const GlassState &state)
{
    // An empty path draws nothing and leaves the painter's state untouched.
    if (shape.isEmpty())
        return;
    const QRectF box = shape.boundingRect();
    // Clear glass uses lighter frosting, sheen and rim than regular glass.
    const bool clear = look.kind == GlassLook::Kind::Clear;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // Body: a faint frosting, then the tint, then pointer feedback.
    painter.fillPath(shape, Theme::white(clear ? 0.035 : 0.075));
    if (look.tint.isValid() && look.tint.alpha() > 0)
        painter.fillPath(shape, look.tint);
    if (look.interactive) {
        // Hover adds up to 0.05 white and press up to 0.08, so a hovered control held down gets
        // 0.13.
        const double lift = 0.05 * std::clamp(state.hover, 0.0, 1.0) + 0.08 * std::clamp(state.press, 0.0, 1.0);
        if (lift > 0)
            painter.fillPath(shape, Theme::white(lift));
    }

    // Sheen over the upper half, like light caught on the top of a pane.
    QLinearGradient sheen(box.topLeft(), QPointF(box.left(), box.top() + box.height() * 0.55));
    sheen.setColorAt(0, Theme::white(clear ? 0.07 : 0.12));
    sheen.setColorAt(1, Theme::white(0));
    painter.fillPath(shape, sheen);

    // Rim: brighter at the top edge, fading towards the bottom, drawn just inside the shape.
    QLinearGradient rim(box.topLeft(), box.bottomLeft());
    rim.setColorAt(0, Theme::white(clear ? 0.22 : 0.3));
    rim.setColorAt(0.5, Theme::white(0.08));
    rim.setColorAt(1, Theme::white(clear ? 0.1 : 0.14));
    // The rim pen is 2 wide and centred on the outline; clipping to the shape keeps only its inner
    // half.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(rim), 2.0));
    painter.drawPath(shape);
    painter.restore();
}

void GlassPainter::paintRounded(QPainter &painter, const QRectF &rect, double radius, const GlassLook &look,
                                const GlassState &state)
{
    if (rect.isEmpty())
        return;
    // The tint enters the key as its ARGB value in hex, or 0 when it is invalid; the pointer state
    // enters in 1/64 steps, so nearby animated values share one cached picture.
    const QString key = QStringLiteral("kit-glass:%1:%2:%3:%4:%5:%6")
                            .arg(radius, 0, 'f', 2)
                            .arg(int(look.kind))
                            .arg(look.tint.isValid() ? look.tint.rgba() : 0u, 0, 16)
                            .arg(look.interactive ? 1 : 0)
                            .arg(step64(state.hover))
                            .arg(step64(state.press));
    // The picture is painted with the same stepped state that names it, so every request sharing a
    // key gets the same pixels.
    const GlassState stepped{step64(state.hover) / 64.0, step64(state.press) / 64.0};
    KeptPicture::paint(painter, rect, key,
                       [&](QPainter &p, const QRectF &box) { paint(p, roundedRect(box, radius), look, stepped); });
}
