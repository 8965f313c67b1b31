#include "uploader/components/rotating_border.h"

#include "qt/kit/frame_clock.h"
#include "qt/kit/glass_painter.h"
#include "qt/kit/gradient_stops.h"
#include "qt/kit/paint_bands.h"
#include "qt/kit/theme.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

RotatingBorder::RotatingBorder(double radius, double lineWidth, double speed, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_lineWidth(lineWidth), m_speed(speed)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only the ring changes from frame to frame, so only the ring is repainted: the content under the middle
    // is left alone.
    // A slow border needs fewer frames: it turns at most 5 degrees from one to the next.
    FrameClock::instance().attach(this, {}, [this](double t) {
        if (FrameClock::nextFrame(t, framesPerSecond(m_speed), m_slot))
            update(ringRegion(rect(), m_radius, m_lineWidth));
    });
}

QRegion RotatingBorder::ringRegion(const QRect &rect, double radius, double lineWidth)
{
    const int edge = int(std::ceil(lineWidth)) + 2;
    const int corner = int(std::ceil(std::max(radius, 0.0) + lineWidth)) + 2;
    if (rect.width() <= 2 * corner || rect.height() <= 2 * corner)
        return QRegion(rect);
    const QRect r = rect;
    QRegion ring;
    ring += QRect(r.left(), r.top(), r.width(), edge);
    ring += QRect(r.left(), r.bottom() - edge + 1, r.width(), edge);
    ring += QRect(r.left(), r.top(), edge, r.height());
    ring += QRect(r.right() - edge + 1, r.top(), edge, r.height());
    ring += QRect(r.left(), r.top(), corner, corner);
    ring += QRect(r.right() - corner + 1, r.top(), corner, corner);
    ring += QRect(r.left(), r.bottom() - corner + 1, corner, corner);
    ring += QRect(r.right() - corner + 1, r.bottom() - corner + 1, corner, corner);
    return ring;
}

int RotatingBorder::framesPerSecond(double speed) { return FrameClock::framesForTurn(speed); }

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
    const QPainterPath ring = GlassPainter::roundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset);
    PaintBands::draw(painter, rect.adjusted(-1, -1, 1, 1), [&] { painter.drawPath(ring); });
    painter.restore();
}

void RotatingBorder::setOpacity(double opacity)
{
    m_opacity = std::clamp(opacity, 0.0, 1.0);
    update();
}

void RotatingBorder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setOpacity(m_opacity);
    paint(p, QRectF(rect()), m_radius, m_lineWidth, m_speed, FrameClock::instance().now());
}
