/*
 * Paints an antialiased filled circle in the stored colour over a square whose side is the
 * diameter rounded up, so 7.5 gives 8 × 8.
 */
#include "uploader/components/color_dot.h"

#include <QPainter>
#include <cmath>

ColorDot::ColorDot(double diameter, const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
{
    const int side = int(std::ceil(diameter));
    setFixedSize(side, side);
}

void ColorDot::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void ColorDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(QRectF(rect()));
}
