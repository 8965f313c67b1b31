/*
 * A QLabel that animates a text change: the previous text moves up and fades out while the new one
 * comes up from below and fades in. swapText keeps the old text and sets the new one, then plays
 * or finishes the Transition; each progressed signal repaints and ended clears the old text.
 * paintEvent uses the transition value for both offsets and opacities, e.g. height 20, travel 0.5
 * and p 0.25 put the old text at -2.5 px with opacity 0.75 and the new at 7.5 px with opacity
 * 0.25. When nothing moves, plain QLabel painting is used.
 */
#include "qt/kit/text_swap.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

TextSwap::TextSwap(Timing timing, double travel, QWidget *parent)
    : QLabel(parent), m_transition(new Transition(std::move(timing), this)), m_travel(travel)
{
    setTextFormat(Qt::PlainText);
    connect(m_transition, &Transition::progressed, this, qOverload<>(&QWidget::update));
    connect(m_transition, &Transition::ended, this, [this] { m_old.clear(); });
}

void TextSwap::swapText(const QString &text, bool animate)
{
    // An unchanged text returns here, so a running transition is not restarted.
    if (text == this->text())
        return;
    m_old = this->text();
    setText(text);
    // Without old text or visibility there is nothing to animate, so the transition finishes at
    // once.
    if (animate && isVisible() && !m_old.isEmpty())
        m_transition->play(this);
    else
        m_transition->finish();
}

double TextSwap::oldOffsetAt(double p) const { return -m_travel * height() * p; }

double TextSwap::newOffsetAt(double p) const { return m_travel * height() * (1 - p); }

double TextSwap::oldOpacityAt(double p) { return std::clamp(1 - p, 0.0, 1.0); }

double TextSwap::newOpacityAt(double p) { return std::clamp(p, 0.0, 1.0); }

void TextSwap::paintEvent(QPaintEvent *event)
{
    if (!m_transition->isMoving()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    const double t = m_transition->value();
    const QRect box = contentsRect();
    const int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    auto draw = [&](const QString &text, double offset, double opacity) {
        if (opacity <= 0)
            return;
        p.setOpacity(opacity);
        style()->drawItemText(&p, box.translated(0, int(std::lround(offset))), flags, palette(), isEnabled(), text,
                              foregroundRole());
    };
    draw(m_old, oldOffsetAt(t), oldOpacityAt(t));
    draw(text(), newOffsetAt(t), newOpacityAt(t));
}
