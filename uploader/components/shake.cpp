#include "uploader/components/shake.h"

#include <QPainter>
#include <cmath>
#include <numbers>

Shake::Shake(double travel, double animatableData, QObject *parent)
    : QGraphicsEffect(parent), m_travel(travel), m_data(animatableData)
{}

double Shake::offsetFor(double travel, double data)
{
    // Whole numbers land exactly at rest, free of the rounding in sin(kπ).
    if (data == std::floor(data))
        return 0;
    return travel * std::sin(data * std::numbers::pi * 4);
}

void Shake::setAnimatableData(double data)
{
    if (data == m_data)
        return;
    m_data = data;
    update();
}

QRectF Shake::boundingRectFor(const QRectF &rect) const
{
    const double reach = std::abs(m_travel);
    return rect.adjusted(-reach, 0, reach, 0);
}

void Shake::draw(QPainter *painter)
{
    const double dx = offset();
    if (dx == 0) {
        drawSource(painter);
        return;
    }
    // A widget source paints straight into the device and ignores the painter's transform; moving it
    // takes its pixmap.
    QPoint at;
    const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &at, QGraphicsEffect::NoPad);
    painter->drawPixmap(QPointF(at) + QPointF(dx, 0), pm);
}
