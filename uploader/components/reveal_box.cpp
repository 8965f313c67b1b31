/*
 * Moves the content inside a holder child that the box places by hand, and animates one amount
 * from 0 to 1. Transition progress is mapped from m_from to m_target and passed to apply, which
 * sets or removes the fade, hides the box once it is fully gone, and makes the parent layout
 * re-read the height that heightForWidth gives as the content's height times the amount.
 * placeContent then slides the holder up by the hidden share when the look asks for it. An event
 * filter on the holder keeps the box in step when the content's own size changes.
 */
#include "uploader/components/reveal_box.h"

#include "qt/widgets/bare_layout.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <algorithm>
#include <cmath>

RevealBox::RevealBox(QWidget *content, Timing timing, Look look, QWidget *parent)
    : QWidget(parent), m_content(content), m_holder(new QWidget(this)),
      m_transition(new Transition(std::move(timing), this)), m_look(look)
{
    // The fade goes on a holder of its own, so the content keeps whatever effect it has.
    auto *fill = BareLayout::vbox(m_holder);
    fill->addWidget(content);
    m_holder->installEventFilter(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_transition, &Transition::progressed, this,
            [this](double p) { apply(m_from + (m_target - m_from) * std::clamp(p, 0.0, 1.0)); });
}

void RevealBox::setShown(bool shown, bool animate)
{
    const double target = shown ? 1 : 0;
    // Returns when the target is unchanged and the box is already moving there or resting there; a
    // reversal mid-way goes through.
    if (target == m_target && (m_transition->isMoving() || m_amount == target))
        return;
    m_target = target;
    // Starting from the current amount lets a reversal continue from where the row is instead of
    // jumping.
    m_from = m_amount;
    // The row is made visible before the isVisible test, so an entering row can animate.
    if (shown)
        setVisible(true);
    if (animate && isVisible())
        m_transition->play(this);
    else
        m_transition->finish();
}

int RevealBox::contentHeight(int width) const
{
    const int h = m_holder->hasHeightForWidth() ? m_holder->heightForWidth(width) : m_holder->sizeHint().height();
    // Keeps the height within the holder's minimum hint and its maximum height.
    return std::clamp(h, m_holder->minimumSizeHint().height(), m_holder->maximumHeight());
}

double RevealBox::offsetAt(double a, bool entering) const
{
    const bool slides = entering ? m_look.slideIn : m_look.slideOut;
    // Slides by the unrevealed share: content 40 high at a = 0.25 sits at −30.
    return slides ? -(1 - a) * contentHeight(width()) : 0;
}

double RevealBox::opacityAt(double a, bool entering) const
{
    const bool fades = entering ? m_look.fadeIn : m_look.fadeOut;
    return fades ? a : 1;
}

namespace {

// Qt 6.4 cannot draw an effect inside another that is drawing (the inner one loses its painter and its content
// vanishes), so under such an ancestor the row only slides.
bool insideEffect(const QWidget *widget)
{
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (w->graphicsEffect() && w->graphicsEffect()->isEnabled())
            return true;
    }
    return false;
}

}  // namespace

void RevealBox::apply(double amount)
{
    m_amount = amount;
    const bool entering = m_target > 0;
    const double opacity = opacityAt(amount, entering);
    // Inside an enabled ancestor effect the fade is skipped and the row only slides.
    if (opacity < 1 && !insideEffect(this)) {
        if (!m_fade) {
            m_fade = new QGraphicsOpacityEffect(this);
            m_holder->setGraphicsEffect(m_fade);
        }
        m_fade->setOpacity(opacity);
    } else if (m_fade) {
        // At rest the content paints directly.
        m_holder->setGraphicsEffect(nullptr);
        m_fade = nullptr;
    }
    // Hides only when the amount has reached 0 while leaving, so a row entering from 0 stays
    // visible.
    if (amount <= 0 && m_target <= 0)
        setVisible(false);
    updateGeometry();
    placeContent();
}

void RevealBox::placeContent()
{
    const int h = contentHeight(width());
    m_holder->setGeometry(0, int(std::lround(offsetAt(m_amount, m_target > 0))), width(), h);
}

QSize RevealBox::sizeHint() const
{
    const QSize content = m_holder->sizeHint();
    return {content.width(), heightForWidth(width() > 0 ? width() : content.width())};
}

QSize RevealBox::minimumSizeHint() const { return {m_holder->minimumSizeHint().width(), sizeHint().height()}; }

int RevealBox::heightForWidth(int width) const
{
    // Content 40 high at an amount of 0.5 asks for 20.
    return int(std::lround(contentHeight(width) * std::clamp(m_amount, 0.0, 1.0)));
}

void RevealBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

bool RevealBox::eventFilter(QObject *watched, QEvent *event)
{
    // The content's own size may change (a longer note); the row follows.
    if (watched == m_holder && event->type() == QEvent::LayoutRequest) {
        // Re-reads the height and re-places the holder whenever the content asks for a new layout.
        updateGeometry();
        placeContent();
    }
    return QWidget::eventFilter(watched, event);
}
