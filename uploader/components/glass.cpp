#include "uploader/components/glass.h"

#include "qt/kit/easing.h"
#include "qt/kit/glass_painter.h"
#include "qt/kit/theme.h"
#include "qt/kit/transition.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

Glass::Glass(QWidget *target, double radius, bool highlight)
    : QObject(target), m_target(target), m_radius(radius), m_highlight(highlight),
      m_fade(new Transition(Timing::eased(Easing::easeOut(), 0.25), this)), m_from(highlight ? 1 : 0)
{
    connect(m_fade, &Transition::progressed, target, qOverload<>(&QWidget::update));
    target->installEventFilter(this);
    target->update();
}

Glass *Glass::apply(QWidget *target, double radius, bool highlight)
{
    return target ? new Glass(target, radius, highlight) : nullptr;
}

double Glass::highlightAmount() const
{
    const double to = m_highlight ? 1 : 0;
    return m_from + (to - m_from) * m_fade->value();
}

void Glass::setHighlight(bool highlight)
{
    if (highlight == m_highlight)
        return;
    // From wherever a change still running has got to.
    m_from = highlightAmount();
    m_highlight = highlight;
    m_fade->play(m_target);
}

bool Glass::eventFilter(QObject *watched, QEvent *event)
{
    // Painted before the target's own paint event, so the target's content lies on the glass.
    if (watched == m_target && event->type() == QEvent::Paint) {
        QPainter p(m_target);
        GlassLook look;
        look.tint = Theme::withOpacity(Theme::accent(), 0.1 * highlightAmount());
        // Each step of a fade is drawn once: kept, the steps of every card size would fill the picture cache
        // for good (a few hundred kilobytes each). Only the surfaces at rest are kept.
        if (m_fade->isMoving())
            GlassPainter::paint(p, GlassPainter::roundedRect(QRectF(m_target->rect()), m_radius), look);
        else
            GlassPainter::paintRounded(p, QRectF(m_target->rect()), m_radius, look);
    }
    return QObject::eventFilter(watched, event);
}
