#include "qt/kit/entrance_effect.h"

#include "qt/kit/widget_picture.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

EntranceEffect::EntranceEffect(double offsetFrom, double scaleFrom, QObject *parent)
    : QGraphicsEffect(parent), m_offsetFrom(offsetFrom), m_scaleFrom(scaleFrom)
{}

void EntranceEffect::setProgress(double progress)
{
    m_progress = progress;
    // Once in place the widget paints directly: a picture of it would go stale under effects of its own
    // children. Until then it is pictured here, with this effect off: Qt's own picture of an effect's source
    // draws the effects of the children (a field's glow) offset a second time.
    const bool moving = std::abs(progress - 1) > 1e-3;
    m_picture = {};
    auto *part = qobject_cast<QWidget *>(parent());
    if (moving && part && part->isVisible() && opacity() > 0) {
        setEnabled(false);
        m_picture = widgetPicture(part);
    }
    setEnabled(moving);
    update();
}

double EntranceEffect::opacity() const { return std::clamp(m_progress, 0.0, 1.0); }
double EntranceEffect::offset() const { return m_offsetFrom * (1 - m_progress); }
double EntranceEffect::scale() const { return m_scaleFrom + (1 - m_scaleFrom) * m_progress; }

QRectF EntranceEffect::boundingRectFor(const QRectF &rect) const
{
    // Room for the spring's overshoot in both directions.
    const double grow = std::max(0.0, scale() - 1) * std::max(rect.width(), rect.height());
    return rect.adjusted(-grow, -grow - std::abs(offset()), grow, grow + std::abs(offset()));
}

void EntranceEffect::draw(QPainter *painter)
{
    if (opacity() <= 0)
        return;
    QPoint origin;
    const QPixmap pixmap =
        m_picture.isNull() ? sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::PadToEffectiveBoundingRect)
                           : m_picture;
    const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setOpacity(painter->opacity() * opacity());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(box.center() + QPointF(0, offset()));
    painter->scale(scale(), scale());
    painter->translate(-box.center());
    painter->drawPixmap(origin, pixmap);
    painter->restore();
}
