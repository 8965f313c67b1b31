/*
 * A segmented control whose thumb is moved by three springs: its centre, an extra width it gains
 * as it is dragged away from rest, and a press amount that enlarges it. A press inside the capsule
 * starts tracking. Each move calls dragChanged, which rubber-bands the pointer at the ends, moves
 * the thumb and lights the segment under it. The left-button release calls dragEnded, which writes
 * the segment under the pointer to m_selection and emits selectionWritten. Titles cross-fade in a
 * separate 150 ms animation from m_titleFrom to m_titleTo. The overflow effect's callback paints
 * the track and thumb, and paintEvent paints the titles.
 */
#include "uploader/components/segmented.h"

#include "qt/kit/easing.h"
#include "qt/kit/fonts.h"
#include "qt/kit/glass_painter.h"
#include "qt/kit/haptic_feedback.h"
#include "qt/kit/motion_gate.h"
#include "qt/kit/overflow_effect.h"
#include "qt/kit/shadow_cache.h"
#include "qt/kit/spring_animation.h"
#include "qt/kit/theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace {
// The most extra width, in points, the thumb gains when dragged a full segment away from rest.
constexpr double kMaxStretch = 10;
// The furthest the thumb can be pulled past its end centres: approached, never reached.
constexpr double kBandReach = 18;
constexpr double kBandHalf = 40;
constexpr double kTitleSize = 12.5;
}  // namespace

Segmented::Segmented(const QString &selection, const QList<Item> &items, QWidget *parent)
    : QWidget(parent), m_selection(selection), m_items(items), m_x(new SpringAnimation(0.4, 0.62, 0, this)),
      m_stretch(new SpringAnimation(0.4, 0.62, 0, this)), m_press(new SpringAnimation(0.25, 0.6, 0, this)),
      m_titles(new QVariantAnimation(this))
{
    setFixedHeight(int(kHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Each spring step repaints the widget and the effect-drawn body, and re-checks which title
    // should be lit.
    for (SpringAnimation *s : {m_x, m_stretch, m_press}) {
        s->setTolerance(1e-3);
        connect(s, &SpringAnimation::valueChanged, this, [this] {
            update();
            graphicsEffect()->update();
            retitle();
        });
    }
    m_titles->setDuration(150);
    m_titles->setEasingCurve(Easing::easeOut());
    m_titles->setStartValue(0.0);
    m_titles->setEndValue(1.0);
    connect(m_titles, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    MotionGate::endWhenClosed(m_titles, this, [this] { update(); });
    // The current segment's title starts fully lit, and from equals to, so nothing fades at first.
    const int k = currentSegment();
    for (int i = 0; i < m_items.size(); ++i) {
        m_titleFrom.append(i == k ? 1 : 0);
        m_titleTo.append(i == k ? 1 : 0);
    }
    const double reach = ShadowCache::reach(12);
    setGraphicsEffect(new OverflowEffect(
        QMarginsF(reach, reach, reach, reach), [this](QPainter &p) { paintBody(p); }, this));
}

// The track minus the inset at both ends, split evenly; zero items give 0.
double Segmented::segmentWidth(double width, int count) { return count > 0 ? (width - 2 * kInset) / count : 0; }

double Segmented::restCentre(double width, int count, int index)
{
    // A segment's centre: index 1 of 3 sits one and a half segment widths to the right of the
    // inset.
    return segmentWidth(width, count) * (index + 0.5) + kInset;
}

int Segmented::segmentAt(double x, double width, int count)
{
    const double s = segmentWidth(width, count);
    if (count <= 0 || s <= 0)
        return 0;
    // Truncating and clamping send points left of the inset to segment 0 and points past the end
    // to the last segment.
    const double raw = std::trunc((x - kInset) / s);
    return int(std::min<double>(count - 1, std::max(0.0, raw)));
}

double Segmented::rubberBand(double x, double width, int count)
{
    const double s = segmentWidth(width, count);
    const double lo = kInset + s / 2;
    const double hi = width - kInset - s / 2;
    // Past an end by d, the thumb moves 18 × (1 − 1 / (d / 40 + 1)): 9 points at d = 40, nearing
    // 18 as d grows.
    if (x < lo)
        x = lo - kBandReach * (1 - 1 / ((lo - x) / kBandHalf + 1));
    if (x > hi)
        x = hi + kBandReach * (1 - 1 / ((x - hi) / kBandHalf + 1));
    return x;
}

double Segmented::stretch(double x, double centre, double segment)
{
    // The distance from the rest centre in segments, capped at one, times 10: half a segment away
    // stretches the thumb by 5.
    return segment > 0 ? std::min(std::abs(x - centre) / segment, 1.0) * kMaxStretch : 0;
}

int Segmented::index() const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].first == m_selection)
            return i;
    // A selection that matches no item puts the thumb on the first segment.
    return 0;
}

bool Segmented::usable() const { return !m_items.isEmpty() && segmentWidth(width(), int(m_items.size())) > 0; }

int Segmented::currentSegment() const
{
    const int n = int(m_items.size());
    // During a drag the dragged x, not the selection, decides which segment is current.
    const double x = m_dragX ? *m_dragX : restCentre(width(), n, index());
    return segmentAt(x, width(), n);
}

double Segmented::thumbCentre() const { return m_x->value(); }
double Segmented::thumbStretch() const { return m_stretch->value(); }
double Segmented::pressAmount() const { return m_press->value(); }

void Segmented::setSelection(const QString &value)
{
    if (value == m_selection)
        return;
    m_selection = value;
    // Mid-drag the thumb keeps following the pointer; the release settles it.
    if (!m_dragX)
        settleThumb(0.4, 0.62);
    retitle();
}

QSize Segmented::sizeHint() const
{
    const QFontMetricsF fm(Fonts::system(kTitleSize, Fonts::Weight::Semibold));
    double w = 2 * kInset;
    for (const Item &item : m_items)
        w += fm.horizontalAdvance(item.second) + 28;
    return QSize(int(std::ceil(std::max(w, 2 * kInset + 1))), int(kHeight));
}

void Segmented::settleThumb(double response, double damping)
{
    const int n = int(m_items.size());
    m_x->animateTo(restCentre(width(), n, index()), response, damping);
    m_stretch->animateTo(0, response, damping);
}

void Segmented::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_dragX) {
        // A resize at rest jumps the thumb to its new centre instead of animating from an outdated
        // one.
        m_x->jumpTo(restCentre(width(), int(m_items.size()), index()));
        m_stretch->jumpTo(0);
    }
    retitle();
}

void Segmented::retitle()
{
    const int k = currentSegment();
    QList<double> want;
    for (int i = 0; i < m_items.size(); ++i)
        want.append(i == k ? 1 : 0);
    // When the lit segment is unchanged nothing happens, so a running fade is left alone.
    if (want == m_titleTo)
        return;
    // Start from what is on screen now, so a quick change back does not jump.
    const double t = m_titles->state() == QAbstractAnimation::Running ? m_titles->currentValue().toDouble() : 1;
    // Each from value becomes its blend at t: a title fading from 0 to 1 that was 40 % through
    // starts again from 0.4.
    for (int i = 0; i < m_titleFrom.size(); ++i)
        m_titleFrom[i] = m_titleFrom[i] + (m_titleTo[i] - m_titleFrom[i]) * t;
    m_titleTo = want;
    m_titles->stop();
    // With less motion asked for, or nobody to see it, the titles take their new look at once.
    if (!MotionGate::open(this)) {
        m_titleFrom = want;
        update();
        return;
    }
    m_titles->start();
}

void Segmented::dragChanged(double pointerX)
{
    const int n = int(m_items.size());
    const double s = segmentWidth(width(), n);
    if (!m_pressed) {
        m_pressed = true;
        // The press spring starts only on the first movement of a drag.
        m_press->animateTo(1, 0.25, 0.6);
    }
    const double x = rubberBand(pointerX, width(), n);
    m_dragX = x;
    // Quicker, more damped springs while dragging keep the thumb close to the pointer.
    m_x->animateTo(x, 0.18, 0.8);
    m_stretch->animateTo(stretch(x, restCentre(width(), n, index()), s), 0.18, 0.8);
    const int i = segmentAt(x, width(), n);
    // A haptic tick fires on each new segment, and also on the press itself, because m_lastIndex
    // is −1 then.
    if (i != m_lastIndex) {
        m_lastIndex = i;
        HapticFeedback::shared().perform(HapticFeedback::Pattern::Alignment);
    }
    retitle();
    update();
}

void Segmented::dragEnded(double pointerX)
{
    const int i = segmentAt(pointerX, width(), int(m_items.size()));
    // segmentAt returns an index within the items, and usable() was checked before this call, so
    // the list is not empty.
    m_selection = m_items[i].first;
    m_dragX.reset();
    m_pressed = false;
    settleThumb(0.4, 0.62);
    m_press->animateTo(0, 0.4, 0.62);
    // Resetting lets the next drag tick on its first move.
    m_lastIndex = -1;
    retitle();
    update();
    emit selectionWritten(m_selection);
}

void Segmented::mousePressEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    // Presses outside the capsule, presses with other buttons, and presses on an empty or
    // zero-width control are ignored and pass to the parent.
    if (event->button() != Qt::LeftButton || !usable() || !GlassPainter::capsule(QRectF(rect())).contains(at)) {
        event->ignore();
        return;
    }
    m_tracking = true;
    dragChanged(at.x());
}

void Segmented::mouseMoveEvent(QMouseEvent *event)
{
    if (m_tracking && usable())
        dragChanged(event->position().x());
}

void Segmented::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_tracking || event->button() != Qt::LeftButton)
        return;
    m_tracking = false;
    // On a control that has become unusable, the release only ends tracking.
    if (usable())
        dragEnded(event->position().x());
}

QRectF Segmented::thumbRect() const
{
    const int n = int(m_items.size());
    const double s = segmentWidth(width(), n);
    const double press = pressAmount();
    const double w = s + thumbStretch();
    // A press adds 2 points of height and then scales the whole thumb by up to 6 %: at full press
    // the height is 1.06 × (height + 2).
    const double h = kHeight - 2 * kInset + 2 * press;
    const double scale = 1 + 0.06 * press;
    return QRectF(thumbCentre() - w * scale / 2, kHeight / 2 - h * scale / 2, w * scale, h * scale);
}

void Segmented::paintBody(QPainter &p) const
{
    // Drawn through the overflow effect: the thumb may stretch and rubber-band past the track's ends.
    p.setRenderHint(QPainter::Antialiasing);
    GlassPainter::paintRounded(p, QRectF(rect()), height() / 2.0, GlassLook{});
    if (!usable())
        return;
    const double press = std::clamp(pressAmount(), 0.0, 1.0);
    const QRectF thumb = thumbRect();
    // The blur widens once the press is past half.
    const double blur = press > 0.5 ? 12 : 6;
    ShadowCache::drawRoundedRect(p, thumb, thumb.height() / 2, blur,
                                 Theme::withOpacity(Theme::accent(), 0.35 + 0.25 * press));
    const QPainterPath thumbShape = GlassPainter::capsule(thumb);
    p.fillPath(thumbShape, Theme::withOpacity(Theme::accent(), 0.25));
    GlassLook look;
    look.tint = Theme::withOpacity(Theme::accent(), 0.75);
    look.interactive = true;
    // Kept per size like any rounded glass: at rest the thumb repaints with the backdrop as a copy.
    GlassPainter::paintRounded(p, thumb, thumb.height() / 2, look, GlassState{0, press});
}

void Segmented::paintEvent(QPaintEvent *)
{
    // An empty or zero-width control draws no titles.
    if (!usable())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int n = int(m_items.size());
    const double s = segmentWidth(width(), n);
    const double fade = m_titles->state() == QAbstractAnimation::Running ? m_titles->currentValue().toDouble() : 1;
    const QFont strong = Fonts::system(kTitleSize, Fonts::Weight::Semibold);
    const QFont plain = Fonts::system(kTitleSize, Fonts::Weight::Medium);
    for (int i = 0; i < n; ++i) {
        // Title i's blend at the fade's current value; when the animation is not running the fade
        // is 1, so the to values show.
        const double on = m_titleFrom.value(i) + (m_titleTo.value(i) - m_titleFrom.value(i)) * fade;
        const QRectF cell(kInset + i * s, 0, s, kHeight);
        const QString &title = m_items[i].second;
        p.setFont(plain);
        // The grey medium title fades out as the white semibold one in the same cell fades in,
        // both weighted by on.
        p.setPen(Theme::withOpacity(Theme::text2(), Theme::text2().alphaF() * (1 - on)));
        p.drawText(cell, Qt::AlignCenter, title);
        p.setFont(strong);
        p.setPen(Theme::white(on));
        p.drawText(cell, Qt::AlignCenter, title);
    }
}
