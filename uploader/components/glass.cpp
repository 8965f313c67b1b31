#include "uploader/components/glass.h"

#include "qt/kit/easing.h"
#include "qt/kit/glass_painter.h"
#include "qt/kit/theme.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

Glass::Glass(QWidget *target, double radius, bool highlight)
    : QObject(target), m_target(target), m_radius(radius), m_highlight(highlight), m_fade(new QVariantAnimation(this))
{
    m_fade->setDuration(250);
    m_fade->setEasingCurve(Easing::easeOut());
    m_fade->setStartValue(highlight ? 1.0 : 0.0);
    m_fade->setEndValue(highlight ? 1.0 : 0.0);
    connect(m_fade, &QVariantAnimation::valueChanged, target, qOverload<>(&QWidget::update));
    target->installEventFilter(this);
    target->update();
}

Glass *Glass::apply(QWidget *target, double radius, bool highlight)
{
    return target ? new Glass(target, radius, highlight) : nullptr;
}

double Glass::highlightAmount() const
{
    return m_fade->state() == QAbstractAnimation::Running ? m_fade->currentValue().toDouble()
                                                          : m_fade->endValue().toDouble();
}

void Glass::setHighlight(bool highlight)
{
    if (highlight == m_highlight)
        return;
    m_highlight = highlight;
    const double from = highlightAmount();
    m_fade->stop();
    m_fade->setStartValue(from);
    m_fade->setEndValue(highlight ? 1.0 : 0.0);
    m_fade->start();
}

bool Glass::eventFilter(QObject *watched, QEvent *event)
{
    // Painted before the target's own paint event, so the target's content lies on the glass.
    if (watched == m_target && event->type() == QEvent::Paint) {
        QPainter p(m_target);
        GlassLook look;
        look.tint = Theme::withOpacity(Theme::accent(), 0.1 * highlightAmount());
        GlassPainter::paintRounded(p, QRectF(m_target->rect()), m_radius, look);
    }
    return QObject::eventFilter(watched, event);
}
