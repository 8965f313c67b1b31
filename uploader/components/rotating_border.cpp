#include "uploader/components/rotating_border.h"

#include "uploader/kit/frame_clock.h"
#include "uploader/kit/glass_painter.h"
#include "uploader/kit/gradient_stops.h"
#include "uploader/kit/theme.h"

#include <QPainter>

RotatingBorder::RotatingBorder(double radius, double lineWidth, double speed, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_lineWidth(lineWidth), m_speed(speed)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    FrameClock::instance().attach(this);
}

double RotatingBorder::rotation(double t, double speed) { return FrameClock::phase(t, speed) * 360; }

void RotatingBorder::paint(QPainter &painter, const QRectF &rect, double radius, double lineWidth, double speed,
                           double t)
{
    if (rect.width() <= lineWidth || rect.height() <= lineWidth)
        return;
    const QConicalGradient g =
        GradientStops::angular(rect.center(),
                               {Theme::withOpacity(Theme::accent(), 0), Theme::accent(), Theme::accent2(),
                                Theme::withOpacity(Theme::violet(), 0), Theme::withOpacity(Theme::accent(), 0)},
                               rotation(t, speed));
    const double inset = lineWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(g), lineWidth));
    painter.drawPath(GlassPainter::roundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset));
    painter.restore();
}

void RotatingBorder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_radius, m_lineWidth, m_speed, FrameClock::instance().now());
}
