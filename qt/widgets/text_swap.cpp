/*
 * Animates a label's text change by keeping the previous text and drawing old and new at offsets
 * and opacities taken from a Transition's progress. swapText stores the old text, sets the new one
 * at once, then plays the transition or finishes it. Each progress step repaints, and the end
 * clears the old text. With positive travel, an OverflowEffect paints both texts so they can move
 * past the label's box, and resizeEvent sizes its reach to travel times the height; otherwise
 * paintEvent draws them itself.
 */
#include "qt/widgets/text_swap.h"

#include "qt/kit/overflow_effect.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

TextSwap::TextSwap(Timing timing, double travel, QWidget *parent)
    : QLabel(parent), m_transition(new Transition(std::move(timing), this)), m_travel(travel)
{
    m_transition->setObjectName(QStringLiteral("textMotion"));
    setTextFormat(Qt::PlainText);
    connect(m_transition, &Transition::progressed, this, &TextSwap::repaintAll);
    connect(m_transition, &Transition::ended, this, [this] {
        m_old.clear();
        repaintAll();
    });
    // Moving texts travel out of the box: an effect lets them be drawn there.
    if (travel > 0) {
        m_overflow = new OverflowEffect(
            {}, [this](QPainter &p) { paintTexts(p); }, this);
        setGraphicsEffect(m_overflow);
    }
}

void TextSwap::repaintAll()
{
    update();
    // What lies beyond the box is the effect's to repaint.
    if (m_overflow)
        m_overflow->update();
}

void TextSwap::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (m_overflow) {
        // Reach above and below is the farthest either text moves: travel 0.5 on a 30-point-high
        // label gives 15 points each way.
        const double reach = std::ceil(m_travel * height());
        m_overflow->setReach(QMarginsF(0, reach, 0, reach));
    }
}

void TextSwap::swapText(const QString &text, bool animate)
{
    if (text == this->text())
        return;
    m_old = this->text();
    setText(text);
    // With nothing to fade out, a hidden label or animate false, the transition is finished rather
    // than played.
    if (animate && isVisible() && !m_old.isEmpty())
        m_transition->play(this);
    else
        m_transition->finish();
}

// At p = 0 the old text is in place and the new one is travel × height below; at p = 1 the old one
// has risen that far and the new one is in place. With travel 0.5 and height 20, at p = 0.5 old
// sits at -5 and new at +5.
double TextSwap::oldOffsetAt(double p) const { return -m_travel * height() * p; }

double TextSwap::newOffsetAt(double p) const { return m_travel * height() * (1 - p); }

// Clamped so progress outside 0..1 still yields an opacity within 0..1.
double TextSwap::oldOpacityAt(double p) { return std::clamp(1 - p, 0.0, 1.0); }

double TextSwap::newOpacityAt(double p) { return std::clamp(p, 0.0, 1.0); }

void TextSwap::paintEvent(QPaintEvent *event)
{
    if (!m_transition->isMoving()) {
        QLabel::paintEvent(event);
        return;
    }
    // With travel the effect draws the texts, unclipped.
    if (m_overflow)
        return;
    QPainter p(this);
    paintTexts(p);
}

void TextSwap::paintTexts(QPainter &p)
{
    // The effect calls this on every paint, so outside a transition it draws nothing and the label
    // paints itself.
    if (!m_transition->isMoving())
        return;
    const double t = m_transition->value();
    const QRect box = contentsRect();
    // Alignment and word wrap are combined so both texts lay out as the label's own text would.
    const int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    p.setFont(font());
    auto draw = [&](const QString &text, double offset, double opacity) {
        if (opacity <= 0)
            return;
        p.setOpacity(opacity);
        // The offset is rounded because the box is an integer rectangle.
        style()->drawItemText(&p, box.translated(0, int(std::lround(offset))), flags, palette(), isEnabled(), text,
                              foregroundRole());
    };
    draw(m_old, oldOffsetAt(t), oldOpacityAt(t));
    draw(text(), newOffsetAt(t), newOpacityAt(t));
}
