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

double RotatingBorder::framesPerSecond(double speed) { return FrameClock::onGrid(FrameClock::framesForTurn(speed)); }

double RotatingBorder::rotation(double t, double speed) { return FrameClock::phase(t, speed) * 360; }

namespace {

void strokeRing(QPainter &painter, const QRectF &rect, double radius, double lineWidth, const QBrush &brush)
{
    const double inset = lineWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(brush, lineWidth));
    const QPainterPath ring = GlassPainter::roundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset);
    PaintBands::draw(painter, rect.adjusted(-1, -1, 1, 1), [&] { painter.drawPath(ring); });
    painter.restore();
}

}  // namespace

QConicalGradient RotatingBorder::gradient(const QRectF &rect, double speed, double t)
{
    return GradientStops::angular(rect.center(),
                                  {Theme::withOpacity(Theme::accent(), 0), Theme::accent(), Theme::accent2(),
                                   Theme::withOpacity(Theme::violet(), 0), Theme::withOpacity(Theme::accent(), 0)},
                                  rotation(t, speed));
}

void RotatingBorder::paint(QPainter &painter, const QRectF &rect, double radius, double lineWidth, double speed,
                           double t)
{
    if (rect.width() <= lineWidth || rect.height() <= lineWidth)
        return;
    strokeRing(painter, rect, radius, lineWidth, QBrush(gradient(rect, speed, t)));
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
    const QRegion ring = event->region() & ringRegion(rect(), m_radius, m_lineWidth);
    if (ring.isEmpty() || m_opacity <= 0 || box.width() <= m_lineWidth || box.height() <= m_lineWidth)
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (box.size() * dpr).toSize();
    if (m_mask.size() != pixels || m_mask.devicePixelRatio() != dpr) {
        m_mask = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_mask.setDevicePixelRatio(dpr);
        m_mask.fill(Qt::transparent);
        QPainter mp(&m_mask);
        strokeRing(mp, box, m_radius, m_lineWidth, QBrush(Qt::white));
    }
    // The ring's pieces get their coverage filled with the gradient of the moment in one picture kept for it,
    // in pieces short enough that no fill goes to Qt's thread pool, and are laid on from there.
    if (m_lit.size() != pixels || m_lit.devicePixelRatio() != dpr) {
        m_lit = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_lit.setDevicePixelRatio(dpr);
    }
    const QConicalGradient g = gradient(box, m_speed, FrameClock::instance().now());
    const int rows = std::max(1, int(PaintBands::kRows / dpr));
    QList<QRect> pieces;
    for (const QRect &r : ring) {
        for (int y = r.top(); y <= r.bottom(); y += rows)
            pieces.append(QRect(r.left(), y, r.width(), std::min(rows, r.bottom() + 1 - y)));
    }
    {
        QPainter lp(&m_lit);
        for (const QRect &piece : pieces) {
            lp.setCompositionMode(QPainter::CompositionMode_Source);
            lp.drawImage(piece, m_mask, QRectF(QPointF(piece.topLeft()) * dpr, QSizeF(piece.size()) * dpr));
            lp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            lp.fillRect(piece, g);
        }
    }
    QPainter p(this);
    p.setOpacity(m_opacity);
    for (const QRect &piece : pieces)
        p.drawImage(piece, m_lit, QRectF(QPointF(piece.topLeft()) * dpr, QSizeF(piece.size()) * dpr));
}
