/*
 * A login button that swaps its arrow for a spinning ring while busy. setState chooses the lit
 * look when the button can submit or is busy. It changes the text, symbol and spinner only when
 * busy flips. The kit lays out a symbol name that has no artwork, which leaves an empty slot, and
 * paintEvent draws the ring there after the kit's own paint.
 */
#include "uploader/components/login_button.h"

#include "qt/kit/easing.h"
#include "qt/kit/glow_button_style.h"
#include "qt/kit/loop_animation.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

// A name the kit has no artwork for: the button keeps room for a symbol and draws the ring there.
const QString kRingPlaceholder = QStringLiteral("progress.ring");
constexpr double kSymbolGap = 6;

ButtonLook lookFor(bool lit)
{
    ButtonLook look = GlowButtonStyle(lit).look();
    look.minimumHeight = 44;
    return look;
}

}  // namespace

LoginButton::LoginButton(QWidget *parent)
    : StyledButton(kIdleText, lookFor(false), parent), m_spin(new LoopAnimation(900, Easing::linear(), false, 0, this))
{
    setSymbol(QStringLiteral("arrow.right"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_spin, &LoopAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void LoginButton::setState(bool canSubmit, bool busy)
{
    const bool changed = busy != m_busy;
    m_busy = busy;
    // The look stays lit while busy even when submitting is not allowed.
    setLook(lookFor(canSubmit || busy));
    setEnabled(canSubmit);
    if (!changed)
        return;
    setText(busy ? kBusyText : kIdleText);
    setSymbol(busy ? kRingPlaceholder : QStringLiteral("arrow.right"));
    if (busy)
        m_spin->start();
    else
        m_spin->stop();
}

QSize LoginButton::sizeHint() const { return QSize(StyledButton::sizeHint().width(), 44); }

void LoginButton::paintEvent(QPaintEvent *event)
{
    StyledButton::paintEvent(event);
    if (!m_busy)
        return;
    // Where the kit button put its symbol: centred with the text as one run.
    const QFontMetricsF fm(look().font);
    // The slot is 0.9 of a line height square, 6 points before the text, and the two are centred
    // as one run.
    const double side = fm.height() * 0.9;
    const double content = side + kSymbolGap + fm.horizontalAdvance(text());
    const QRectF box(rect());
    const QRectF ring(box.center().x() - content / 2, box.center().y() - side / 2, side, side);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 60), 2));
    // A faint full circle forms the track, inset 2 points so the 2-point pen stays inside the
    // slot.
    p.drawEllipse(ring.adjusted(2, 2, -2, -2));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    // The 0…1 value over 900 ms becomes sixteenths of a degree, as Qt arcs use. It is negated so
    // the ring turns clockwise; the arc sweeps 100° clockwise from a quarter turn ahead.
    const int start = int(-m_spin->value() * 360 * 16);
    p.drawArc(ring.adjusted(2, 2, -2, -2), start + 90 * 16, -100 * 16);
}
