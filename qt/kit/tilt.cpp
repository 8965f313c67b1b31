/*
 * Adds a glow that follows the pointer over a card widget. Tilt filters the card's hover events to
 * record the pointer position and repaints the card when it changes; the card's painting calls
 * paint, which adds an accent radial gradient centred there, clipped to the card's rounded rect
 * and added with Plus composition. The object is the card's child, so it is destroyed with the
 * card, and the card size is refreshed only from Show and Resize while the card is visible.
 */
#include "qt/kit/tilt.h"

#include "qt/kit/glass_painter.h"
#include "qt/kit/theme.h"

#include <QEvent>
#include <QHoverEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QWidget>
#include <algorithm>

Tilt::Tilt(QWidget *card, double radius) : QObject(card), m_card(card), m_radius(radius)
{
    // Without WA_Hover the card gets no hover events to filter.
    card->setAttribute(Qt::WA_Hover);
    card->installEventFilter(this);
    if (card->isVisible())
        m_size = card->size();
}

// A null card gives null instead of a Tilt.
Tilt *Tilt::apply(QWidget *card, double radius) { return card ? new Tilt(card, radius) : nullptr; }

QPointF Tilt::unitCentre() const
{
    if (!m_point)
        return {};
    // The point becomes a fraction of the size, with each side floored at 1 to avoid dividing by
    // zero: (50, 20) on 200x80 gives (0.25, 0.25).
    return QPointF(m_point->x() / std::max(m_size.width(), 1.0), m_point->y() / std::max(m_size.height(), 1.0));
}

// 0.55 of the larger side: 200x80 gives 110.
double Tilt::endRadius() const { return 0.55 * std::max(m_size.width(), m_size.height()); }

void Tilt::setPoint(std::optional<QPointF> point)
{
    // An unchanged point skips the repaint.
    if (point == m_point)
        return;
    m_point = point;
    m_card->update();
}

bool Tilt::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_card) {
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove: setPoint(static_cast<QHoverEvent *>(event)->position()); break;
        case QEvent::HoverLeave: setPoint(std::nullopt); break;
        case QEvent::Show:
        case QEvent::Resize:
            if (m_card->isVisible())
                m_size = m_card->size();
            break;
        default: break;
        }
    }
    // The event is always passed on, so the card still handles it.
    return QObject::eventFilter(watched, event);
}

void Tilt::paint(QPainter &painter) const
{
    const double radius = endRadius();
    if (!m_point || radius <= 0)
        return;
    const QRectF box(m_card->rect());
    const QPointF unit = unitCentre();
    // The fraction is mapped back onto the current rect, which may differ from the size last
    // recorded.
    const QPointF centre(box.left() + unit.x() * box.width(), box.top() + unit.y() * box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(GlassPainter::roundedRect(box, m_radius), Qt::IntersectClip);
    // Plus composition only brightens what is already painted.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    QRadialGradient g(centre, radius);
    g.setColorAt(0, Theme::withOpacity(Theme::accent(), 0.16));
    g.setColorAt(1, Theme::withOpacity(Theme::accent(), 0));
    painter.fillRect(box, g);
    painter.restore();
}
