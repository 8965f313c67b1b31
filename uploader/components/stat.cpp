/*
 * Draws a counter row of dot, label and number, driven by two animations. A looping breath scales
 * the dot and fades a glow that an overflow effect paints outside the widget. A spring from 0 to 1
 * rolls the previous number into the new one. The breath runs only while pulsing and visible, and
 * the width covers both numbers until the roll ends.
 */
#include "uploader/components/stat.h"

#include "qt/kit/easing.h"
#include "qt/kit/fonts.h"
#include "qt/kit/loop_animation.h"
#include "qt/kit/number_roll.h"
#include "qt/kit/overflow_effect.h"
#include "qt/kit/shadow_cache.h"
#include "qt/kit/spring_animation.h"
#include "qt/kit/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kDot = 6;
constexpr double kStatSpacing = 6;
constexpr double kGlow = 5;
constexpr double kPulseScale = 1.35;
}  // namespace

Stat::Stat(const QString &label, int value, const QColor &color, bool pulse, QWidget *parent)
    : QWidget(parent), m_label(label), m_value(value), m_previous(value), m_color(color), m_pulse(pulse),
      m_breath(new LoopAnimation(900, Easing::easeInOut(), true, 0, this)),
      m_roll(new SpringAnimation(0.5, 1.0, 1, this))
{
    setFont(Fonts::system(12, Fonts::Weight::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_roll->setTolerance(1e-3);
    connect(m_roll, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // A number that lost a digit keeps its room until the digits rolling out have gone.
    connect(m_roll, &QAbstractAnimation::finished, this, &QWidget::updateGeometry);
    if (pulse)
        installGlow();
}

void Stat::installGlow()
{
    connect(m_breath, &LoopAnimation::valueChanged, this, [this] {
        update();
        graphicsEffect()->update();
    });
    // The margins reach past the widget on every side by the blur reach plus a dot's width. That
    // is more than the 1.05 px per side the dot grows at full scale.
    const double reach = ShadowCache::reach(kGlow) + kDot;
    setGraphicsEffect(new OverflowEffect(
        QMarginsF(reach, reach, reach, reach), [this](QPainter &p) { paintGlow(p); }, this));
}

void Stat::setPulse(bool pulse)
{
    if (pulse == m_pulse)
        return;
    m_pulse = pulse;
    // The effect is installed at most once and kept when pulsing stops. breath then reads 0, so
    // paintGlow draws nothing.
    if (pulse && !graphicsEffect())
        installGlow();
    // A hidden stat waits for showEvent to start breathing.
    if (pulse && isVisible())
        m_breath->start();
    else if (!pulse)
        m_breath->stop();
    update();
}

double Stat::breath() const { return m_pulse ? m_breath->value() : 0; }
// Full breath gives 1.35, and half gives 1.175.
double Stat::dotScale() const { return 1 + (kPulseScale - 1) * breath(); }
double Stat::dotGlow() const { return kGlow * breath(); }
// Any spring value outside 0…1 is held to the nearer end.
double Stat::rollProgress() const { return std::clamp(m_roll->value(), 0.0, 1.0); }

void Stat::setValue(int value)
{
    if (value == m_value)
        return;
    // The roll starts from the last committed number, not from what was on screen mid-roll.
    // Jumping to 0 first restarts it even while one is running.
    m_previous = m_value;
    m_value = value;
    m_roll->jumpTo(0);
    m_roll->animateTo(1);
    updateGeometry();
    update();
}

QSize Stat::sizeHint() const
{
    const QFontMetricsF fm(font());
    double digits = Fonts::tabularWidth(QString::number(m_value), font());
    // Example: going from 100 to 99 keeps the width of "100" while the roll is below 1.
    if (rollProgress() < 1)
        digits = std::max(digits, Fonts::tabularWidth(QString::number(m_previous), font()));
    const double w = kDot + kStatSpacing + fm.horizontalAdvance(m_label) + kStatSpacing + digits;
    return QSize(int(std::ceil(w)), int(std::ceil(fm.height())));
}

void Stat::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_pulse)
        m_breath->start();
}

void Stat::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_breath->stop();
}

QRectF Stat::dotRect() const { return QRectF(0, (height() - kDot) / 2.0, kDot, kDot); }

void Stat::paintGlow(QPainter &painter) const
{
    const double glow = dotGlow();
    // Skips breath of 0.01 or less (a glow of 0.05), and always skips when pulsing is off.
    if (glow <= 0.05)
        return;
    const double s = dotScale();
    const QRectF d = dotRect();
    const QRectF scaled(d.center().x() - d.width() * s / 2, d.center().y() - d.height() * s / 2, d.width() * s,
                        d.height() * s);
    // Glow strength follows the breath; the cached mask is blurred once for the full radius.
    painter.setOpacity(breath());
    // A corner radius of half the width makes the glow round like the dot.
    ShadowCache::drawRoundedRect(painter, scaled, scaled.width() / 2, kGlow, m_color);
}

void Stat::paintNumber(QPainter &p, double x, double baseline) const
{
    p.setPen(Theme::white(0.9));
    NumberRoll::paint(p, QPointF(x, baseline), Qt::AlignLeft, QString::number(m_previous), QString::number(m_value),
                      rollProgress(), font());
}

void Stat::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF fm(font());
    const double s = dotScale();
    const QRectF d = dotRect();
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    // The dot scales about its centre, so breathing never shifts the label.
    p.drawEllipse(d.center(), d.width() * s / 2, d.height() * s / 2);

    const double baseline = (height() - fm.height()) / 2 + fm.ascent();
    double x = kDot + kStatSpacing;
    p.setFont(font());
    p.setPen(Theme::text3());
    p.drawText(QPointF(x, baseline), m_label);
    x += fm.horizontalAdvance(m_label) + kStatSpacing;
    paintNumber(p, x, baseline);
}
