/*
 * Draws a capsule progress bar on a faint track. It shows a gradient fill with a shimmer, or, when
 * indeterminate, a gradient segment sliding across the track. A QVariantAnimation carries the
 * shown fraction from wherever it stands to each new value, and its steps repaint only when the
 * width moves by a quarter point or more. An overflow graphics effect, widened by the shadow's
 * reach, paints an accent shadow under the fill beyond the widget's bounds. The frame clock
 * supplies the time for the shimmer and the segment.
 */
#include "uploader/components/flow_progress.h"

#include "qt/kit/easing.h"
#include "qt/kit/frame_clock.h"
#include "qt/kit/glass_painter.h"
#include "qt/kit/motion_gate.h"
#include "qt/kit/overflow_effect.h"
#include "qt/kit/shadow_cache.h"
#include "qt/kit/theme.h"
#include "uploader/components/shimmer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace {
// std::clamp would pass NaN through, so NaN is turned into 0 first.
double clampedFraction(double value) { return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0); }
}  // namespace

FlowProgress::FlowProgress(double value, bool indeterminate, QGradientStops colors, QWidget *parent)
    : QWidget(parent), m_value(value), m_indeterminate(indeterminate), m_colors(std::move(colors)),
      m_width(new QVariantAnimation(this))
{
    if (m_colors.isEmpty())
        m_colors = {{0, Theme::accent()}, {1, Theme::accent2()}};
    setFixedHeight(int(kHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_width->setDuration(350);
    m_width->setEasingCurve(Easing::easeOut());
    // The start and end values are equal, so the bar opens at its value without moving.
    m_width->setStartValue(clampedFraction(value));
    m_width->setEndValue(clampedFraction(value));
    connect(m_width, &QVariantAnimation::valueChanged, this, [this] {
        // Progress often moves by less than a pixel: such a step repaints nothing.
        const double w = shownFillWidth();
        // On a 300-point bar, a step from 0.5 to 0.5005 widens the fill by 0.15 points and is
        // skipped.
        if (std::abs(w - m_paintedWidth) < 0.25)
            return;
        m_paintedWidth = w;
        update();
        if (graphicsEffect())
            graphicsEffect()->update();
    });
    // Taken out of sight while it grows, the fill stands at its new width.
    MotionGate::endWhenClosed(m_width, this, [this] {
        update();
        graphicsEffect()->update();
    });
    const double reach = ShadowCache::reach(6);
    setGraphicsEffect(new OverflowEffect(
        QMarginsF(reach, reach, reach, reach), [this](QPainter &p) { paintShadow(p); }, this));
    // The shimmer and the sliding segment both run on the frame clock.
    FrameClock::instance().attach(this);
}

// In a 200-point bar, 0.01 gives 2, which is raised to 6 (the dot); 1.4 is clamped to 1 and gives
// 200.
double FlowProgress::fillWidth(double width, double value) { return std::max(width * clampedFraction(value), kHeight); }

// For a phase p, x = 1.3·p·W − 0.3·W. At p = 0 the 0.3·W segment lies just off the left edge; at p
// = 1 it starts at the right edge.
double FlowProgress::segmentX(double width, double t) { return FrameClock::phase(t, 1.4) * 1.3 * width - 0.3 * width; }

double FlowProgress::shownFraction() const
{
    // When stopped, the end value is used, so a finished or never-started animation shows the
    // target.
    return m_width->state() == QAbstractAnimation::Running ? m_width->currentValue().toDouble()
                                                           : m_width->endValue().toDouble();
}

double FlowProgress::shownFillWidth() const { return std::max(width() * shownFraction(), kHeight); }

void FlowProgress::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    // The animation starts from what is on screen, so a change made mid-animation carries on
    // without a jump.
    const double from = shownFraction();
    m_width->stop();
    m_width->setStartValue(from);
    m_width->setEndValue(clampedFraction(value));
    // Nobody sees the fill grow, or less motion is asked for: it stands at its new width at once.
    if (!MotionGate::open(this)) {
        // Start and end are equal, so shownFraction returns the new value while nothing runs.
        m_width->setStartValue(clampedFraction(value));
        update();
        return;
    }
    m_width->start();
}

void FlowProgress::setIndeterminate(bool indeterminate)
{
    if (indeterminate == m_indeterminate)
        return;
    m_indeterminate = indeterminate;
    update();
    graphicsEffect()->update();
}

QBrush FlowProgress::fillBrush(const QRectF &rect) const
{
    // The gradient spans only the given rectangle, so all its stops show over the fill or the
    // segment at any width.
    QLinearGradient g(QPointF(rect.left(), 0), QPointF(rect.right(), 0));
    g.setStops(m_colors);
    return g;
}

void FlowProgress::paintShadow(QPainter &painter) const
{
    // The sliding segment gets no shadow.
    if (m_indeterminate || width() <= 0)
        return;
    const QRectF fill(0, 0, shownFillWidth(), kHeight);
    ShadowCache::drawRoundedRect(painter, fill, kHeight / 2, 6, Theme::withOpacity(Theme::accent(), 0.6));
}

void FlowProgress::paintEvent(QPaintEvent *)
{
    if (width() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double W = width();
    const double t = FrameClock::instance().now();
    // Records the drawn width that the animation steps compare against.
    m_paintedWidth = shownFillWidth();
    const QPainterPath track = GlassPainter::capsule(QRectF(0, 0, W, kHeight));
    p.fillPath(track, Theme::white(0.08));
    if (m_indeterminate) {
        const QRectF seg(segmentX(W, t), 0, segmentWidth(W), kHeight);
        // Clipped to the track, so the segment is cut at the rounded ends as it enters and leaves.
        p.setClipPath(track);
        p.fillPath(GlassPainter::capsule(seg), fillBrush(seg));
        return;
    }
    const QRectF fill(0, 0, shownFillWidth(), kHeight);
    const QPainterPath shape = GlassPainter::capsule(fill);
    p.fillPath(shape, fillBrush(fill));
    p.setClipPath(shape);
    Shimmer::paint(p, fill, t);
}
