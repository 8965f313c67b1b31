/*
 * Paints a conical gradient arc that runs round a rounded-rectangle outline. The outline's white
 * coverage is built once per size into a LitMask, and each frame only the gradient, turned by the
 * frame clock's time, is laid through it. The clock callback repaints only ringRegion, and only on
 * frames chosen from framesPerSecond, so content under the middle is not asked to repaint.
 * NeonField uses the static helpers to draw the same ring within its own paint.
 */
#include "uploader/components/rotating_border.h"

#include "qt/kit/frame_clock.h"
#include "qt/kit/glass_painter.h"
#include "qt/kit/gradient_stops.h"
#include "qt/kit/paint_bands.h"
#include "qt/kit/theme.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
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
    // For line width 1.6 and radius 12 this gives an edge of 2 + 2 = 4 and a corner of 14 + 2 =
    // 16.
    const int edge = int(std::ceil(lineWidth)) + 2;
    const int corner = int(std::ceil(std::max(radius, 0.0) + lineWidth)) + 2;
    // A rect no bigger than twice the corner in either direction, such as one 30 high with a
    // corner of 16, is repainted whole.
    if (rect.width() <= 2 * corner || rect.height() <= 2 * corner)
        return QRegion(rect);
    const QRect r = rect;
    QRegion ring;
    // Four thin strips cover the straight runs of the outline.
    ring += QRect(r.left(), r.top(), r.width(), edge);
    ring += QRect(r.left(), r.bottom() - edge + 1, r.width(), edge);
    ring += QRect(r.left(), r.top(), edge, r.height());
    ring += QRect(r.right() - edge + 1, r.top(), edge, r.height());
    // The corner squares cover the curves, which bend inwards by up to the radius, beyond the
    // reach of the thin strips.
    ring += QRect(r.left(), r.top(), corner, corner);
    ring += QRect(r.right() - corner + 1, r.top(), corner, corner);
    ring += QRect(r.left(), r.bottom() - corner + 1, corner, corner);
    ring += QRect(r.right() - corner + 1, r.bottom() - corner + 1, corner, corner);
    return ring;
}

// Frames per turn are snapped onto the clock's shared grid.
double RotatingBorder::framesPerSecond(double speed) { return FrameClock::onGrid(FrameClock::framesForTurn(speed)); }

// phase gives the fraction of a turn at t; multiplying by 360 turns it into degrees.
double RotatingBorder::rotation(double t, double speed) { return FrameClock::phase(t, speed) * 360; }

void RotatingBorder::stroke(QPainter &painter, const QRectF &rect, double radius, double lineWidth, const QBrush &brush)
{
    // Insetting by half the line width keeps the pen's full width inside rect, and shrinking the
    // radius by the same amount keeps the curve concentric.
    const double inset = lineWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(brush, lineWidth));
    const QPainterPath ring = GlassPainter::roundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset);
    PaintBands::draw(painter, rect.adjusted(-1, -1, 1, 1), [&] { painter.drawPath(ring); });
    painter.restore();
}

QConicalGradient RotatingBorder::gradient(const QRectF &rect, double speed, double t)
{
    // The stops begin and end at transparent accent, so the sweep closes without a seam where the
    // angle wraps.
    return GradientStops::angular(rect.center(),
                                  {Theme::withOpacity(Theme::accent(), 0), Theme::accent(), Theme::accent2(),
                                   Theme::withOpacity(Theme::violet(), 0), Theme::withOpacity(Theme::accent(), 0)},
                                  rotation(t, speed));
}

void RotatingBorder::paint(QPainter &painter, const QRectF &rect, double radius, double lineWidth, double speed,
                           double t)
{
    // Nothing is drawn when the rect is no wider or taller than the line.
    if (rect.width() <= lineWidth || rect.height() <= lineWidth)
        return;
    stroke(painter, rect, radius, lineWidth, QBrush(gradient(rect, speed, t)));
}

void RotatingBorder::setOpacity(double opacity)
{
    m_opacity = std::clamp(opacity, 0.0, 1.0);
    update();
}

void RotatingBorder::paintEvent(QPaintEvent *event)
{
    // Widgets repainting under the middle ask for nothing here: only the ring is drawn.
    const QRectF box(rect());
    // Paints only where the requested region overlaps the ring; repaints of the middle alone
    // return at once.
    const QRegion ring = event->region() & ringRegion(rect(), m_radius, m_lineWidth);
    if (ring.isEmpty() || m_opacity <= 0 || box.width() <= m_lineWidth || box.height() <= m_lineWidth)
        return;
    // The mask holds white coverage only and is rebuilt only when the size or pixel ratio changes;
    // the gradient brush paints through it.
    m_ring.ensure(size(), devicePixelRatioF(),
                  [&](QPainter &mp) { stroke(mp, box, m_radius, m_lineWidth, QBrush(Qt::white)); });
    QPainter p(this);
    p.setOpacity(m_opacity);
    m_ring.paint(p, ring, gradient(box, m_speed, FrameClock::instance().now()));
}
