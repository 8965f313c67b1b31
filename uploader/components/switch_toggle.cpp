/*
 * A checkable button drawn as a symbol, its text and a rounded track whose knob slides between off
 * and on. The knob's place is one number from 0 to 1, held in one animation. toggled restarts the
 * animation from wherever the knob stands. knob() reads the running value, or the end value when
 * idle, and paintEvent blends the track colour and places the thumb from it. setCheckedQuietly
 * blocks toggled and jumps the knob to its end. sizeHint and trackRect leave the same room for the
 * focus ring.
 */
#include "uploader/components/switch_toggle.h"

#include "qt/kit/easing.h"
#include "qt/kit/focus_ring.h"
#include "qt/kit/fonts.h"
#include "qt/kit/icon_set.h"
#include "qt/kit/motion_gate.h"
#include "qt/kit/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QSignalBlocker>
#include <QVariantAnimation>
#include <cmath>

namespace {
constexpr double kLabelGap = 6;
constexpr double kSwitchGap = 10;
constexpr double kLabelSize = 13;
// The focus ring stands around the track with a gap of the ground between them: hugging the lit orange
// track it would read as part of it.
constexpr double kFocusRingGap = 2;
constexpr double kFocusRingWidth = 1.5;
// With a pixel to spare, so the ring's smoothed outer edge stays inside the control.
constexpr double kFocusRingRoom = kFocusRingGap + kFocusRingWidth + 1;
}  // namespace

SwitchToggle::SwitchToggle(const QString &symbol, const QString &text, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_knob(new QVariantAnimation(this)), m_ring(new FocusRing(this))
{
    setText(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(Fonts::system(kLabelSize));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_knob->setDuration(180);
    m_knob->setEasingCurve(Easing::easeOut());
    // Both ends start at 0 so that, before any toggle, knob() reads off.
    m_knob->setStartValue(0.0);
    m_knob->setEndValue(0.0);
    connect(m_knob, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        m_knob->stop();
        // Starting from the current place rather than the far end lets a second toggle mid-slide
        // turn the knob back from where it is.
        m_knob->setStartValue(knob());
        m_knob->setEndValue(on ? 1.0 : 0.0);
        // With less motion asked for, or nobody to see it, the knob stands at its end at once.
        if (!MotionGate::open(this)) {
            update();
            return;
        }
        m_knob->start();
    });
    MotionGate::endWhenClosed(m_knob, this, [this] { update(); });
}

void SwitchToggle::setCheckedQuietly(bool checked)
{
    if (checked == isChecked())
        return;
    // Blocking signals keeps the toggled handler from starting an animation, so both ends are set
    // here by hand.
    const QSignalBlocker block(this);
    setChecked(checked);
    m_knob->stop();
    m_knob->setStartValue(checked ? 1.0 : 0.0);
    m_knob->setEndValue(checked ? 1.0 : 0.0);
    update();
}

double SwitchToggle::knob() const
{
    return m_knob->state() == QAbstractAnimation::Running ? m_knob->currentValue().toDouble()
                                                          : m_knob->endValue().toDouble();
}

QSize SwitchToggle::sizeHint() const
{
    const QFontMetricsF fm(font());
    const double label = fm.height() + kLabelGap + fm.horizontalAdvance(text());
    // The ring's room is added once on the width, right of the track, and twice on the height:
    // with the track's 18 and a room of 4.5, the control is at least 27 high.
    return QSize(int(std::ceil(label + kSwitchGap + kTrackWidth + kFocusRingRoom)),
                 int(std::ceil(std::max(kTrackHeight + 2 * kFocusRingRoom, fm.height() + 4))));
}

QRectF SwitchToggle::trackRect() const
{
    // Right-aligned with ceil(4.5) = 5 pixels left for the ring, and centred vertically.
    return QRectF(width() - kTrackWidth - std::ceil(kFocusRingRoom), (height() - kTrackHeight) / 2, kTrackWidth,
                  kTrackHeight);
}

void SwitchToggle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF fm(font());
    const double icon = fm.height() * 0.9;
    const double mid = height() / 2.0;
    IconSet::paint(p, m_symbol, QRectF(0, mid - icon / 2, icon, icon), Qt::white);
    p.setFont(font());
    p.setPen(isEnabled() ? QColor(Qt::white) : Theme::text3());
    p.drawText(QPointF(icon + kLabelGap, mid - fm.height() / 2 + fm.ascent()), text());

    const double k = std::clamp(knob(), 0.0, 1.0);
    const QRectF track = trackRect();
    const double r = track.height() / 2;
    QColor off = Theme::white(0.16);
    QColor on = Theme::accent();
    QColor fill =
        QColor::fromRgbF(off.redF() + (on.redF() - off.redF()) * k, off.greenF() + (on.greenF() - off.greenF()) * k,
                         off.blueF() + (on.blueF() - off.blueF()) * k, off.alphaF() + (on.alphaF() - off.alphaF()) * k);
    p.setPen(QPen(Theme::white(0.12), 1));
    p.setBrush(fill);
    p.drawRoundedRect(track, r, r);
    // Its focus mark rings the track, shown as the kit's ring is.
    if (m_ring->shown()) {
        // A stroke is centred on its path, so the ring's path sits out by the gap plus half the
        // width, 2.75, leaving 2 clear pixels inside; the radius grows by the same amount to stay
        // concentric.
        const double out = kFocusRingGap + kFocusRingWidth / 2;
        p.setPen(QPen(Theme::accent2(), kFocusRingWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-out, -out, out, out), r + out, r + out);
    }
    const double d = track.height() - 4;
    // The thumb sits 2 pixels in from the track: a diameter of 14 in the 18-high track, travelling
    // 32 − 4 − 14 = 14 pixels as k goes from 0 to 1.
    const QRectF thumb(track.left() + 2 + (track.width() - 4 - d) * k, track.top() + 2, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(thumb);
}
