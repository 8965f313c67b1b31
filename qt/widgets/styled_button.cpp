/*
 * Paints a push button as a glass capsule that shrinks while a spring animation follows the press,
 * with an optional symbol and centred text. The pressed and released signals drive the spring
 * toward 1 and 0, and every spring value change repaints. scale() maps the spring value onto the
 * look's pressedScale. The size hint is measured from the look's font and cached by text; setLook
 * and setSymbol clear that cache. The hit area is the capsule, so corners outside it take no
 * clicks.
 */
#include "qt/widgets/styled_button.h"

#include "qt/kit/focus_ring.h"
#include "qt/kit/icon_set.h"
#include "qt/kit/spring_animation.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kSymbolGap = 6;
}

StyledButton::StyledButton(const QString &text, const ButtonLook &look, QWidget *parent)
    : QPushButton(text, parent), m_press(new SpringAnimation(0.25, 0.7, 0, this)), m_ring(new FocusRing(this))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_press, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::pressed, this, [this] { m_press->animateTo(1); });
    connect(this, &QAbstractButton::released, this, [this] { m_press->animateTo(0); });
    setLook(look);
}

void StyledButton::setLook(const ButtonLook &look)
{
    m_look = look;
    m_hint.reset();
    setFont(look.font);
    updateGeometry();
    update();
}

void StyledButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    m_hint.reset();
    updateGeometry();
    update();
}

// Linear in the spring value: with pressedScale 0.95 and the spring at 0.5 the scale is 1 − 0.05 ×
// 0.5 = 0.975.
double StyledButton::scale() const { return 1 + (m_look.pressedScale - 1) * m_press->value(); }

QSize StyledButton::sizeHint() const
{
    // Measured once per text: a card lays its buttons out again on every progress report.
    if (m_hint && m_hintText == text())
        return *m_hint;
    // The cache is keyed by text because a text change does not clear m_hint here; font and symbol
    // changes clear it directly.
    m_hintText = text();
    m_hint = measure();
    return *m_hint;
}

QSize StyledButton::measure() const
{
    const QFontMetricsF fm(m_look.font);
    double w = fm.horizontalAdvance(text()) + 2 * m_look.horizontalPadding;
    if (!m_symbol.isEmpty())
        w += fm.height() + (text().isEmpty() ? 0 : kSymbolGap);
    const double h = std::max(m_look.minimumHeight, fm.height());
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

bool StyledButton::hitButton(const QPoint &pos) const
{
    // Tests each pixel's centre against the capsule, so edge pixels are judged by where their
    // middle falls.
    return GlassPainter::capsule(QRectF(rect())).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

bool StyledButton::event(QEvent *event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        m_hover = event->type() == QEvent::HoverEnter;
        update();
    }
    return QPushButton::event(event);
}

void StyledButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const double s = scale();
    p.translate(box.center());
    p.scale(s, s);
    p.translate(-box.center());

    GlassState state;
    if (m_look.glass.interactive) {
        state.hover = m_hover ? 1 : 0;
        // Clamped to 0…1. Non-interactive looks keep the default state whatever the pointer does.
        state.press = std::clamp(m_press->value(), 0.0, 1.0);
    }
    // Half the shorter side makes the ends fully round.
    const double radius = std::min(box.width(), box.height()) / 2;
    GlassPainter::paintRounded(p, box, radius, m_look.glass, state);
    if (m_ring->shown())
        FocusRing::paint(p, box, radius);

    const QFontMetricsF fm(m_look.font);
    const double symbol = m_symbol.isEmpty() ? 0 : fm.height() * 0.9;
    const double gap = (!m_symbol.isEmpty() && !text().isEmpty()) ? kSymbolGap : 0;
    const double content = symbol + gap + fm.horizontalAdvance(text());
    // Centres symbol, gap and text as one run, starting half the run's width left of the centre.
    double x = box.center().x() - content / 2;
    if (symbol > 0) {
        IconSet::paint(p, m_symbol, QRectF(x, box.center().y() - symbol / 2, symbol, symbol), m_look.foreground);
        x += symbol + gap;
    }
    p.setFont(m_look.font);
    p.setPen(m_look.foreground);
    // Puts the baseline so the line box of height fm.height() sits vertically centred.
    p.drawText(QPointF(x, box.center().y() - fm.height() / 2 + fm.ascent()), text());
}
