/*
 * Lights a card widget with a radial accent glow at the hovered pointer, acting as the card's
 * graphics effect. The event filter follows hover enter, move and leave, and keeps the card's size
 * from Show and Resize events. setPoint stores the pointer position and schedules a repaint. draw
 * then adds the glow to the card's own pixmap. With no hover point the card is drawn unchanged.
 */
#include "uploader/components/tilt.h"

#include "qt/kit/glass_painter.h"
#include "qt/kit/theme.h"

#include <QEvent>
#include <QHoverEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QWidget>
#include <algorithm>

Tilt::Tilt(QWidget *card, double radius) : QGraphicsEffect(card), m_card(card), m_radius(radius)
{
    // Without WA_Hover the card gets no hover events and the point would never be set. A hidden
    // card's size is taken later, at Show or Resize.
    card->setAttribute(Qt::WA_Hover);
    card->installEventFilter(this);
    if (card->isVisible())
        m_size = card->size();
}

Tilt *Tilt::apply(QWidget *card, double radius)
{
    if (!card)
        return nullptr;
    auto *tilt = new Tilt(card, radius);
    // The card takes ownership of the effect, and the effect is also parented to the card.
    card->setGraphicsEffect(tilt);
    return tilt;
}

QPointF Tilt::unitCentre() const
{
    if (!m_point)
        return {};
    // Dividing by at least 1 avoids a division by zero before the size is known. For example,
    // point (50, 20) on a 200×100 card gives (0.25, 0.2).
    return QPointF(m_point->x() / std::max(m_size.width(), 1.0), m_point->y() / std::max(m_size.height(), 1.0));
}

// For example, a 200×100 card gives 0.55 × 200 = 110. A card whose size is still 0×0 gives 0, and
// draw then skips the light.
double Tilt::endRadius() const { return 0.55 * std::max(m_size.width(), m_size.height()); }

void Tilt::setPoint(std::optional<QPointF> point)
{
    m_point = point;
    update();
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
    // The base result is returned, so the card still handles every event itself.
    return QGraphicsEffect::eventFilter(watched, event);
}

void Tilt::draw(QPainter *painter)
{
    if (!m_point) {
        drawSource(painter);
        return;
    }
    // Painting the children leaves the device clipped to the last of them, so the light goes onto the
    // card's own picture instead.
    QPoint at;
    QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &at, QGraphicsEffect::NoPad);
    const QRectF box(m_card->rect());
    const QPointF unit = unitCentre();
    const QPointF centre(box.left() + unit.x() * box.width(), box.top() + unit.y() * box.height());
    const double radius = endRadius();
    if (radius > 0) {
        // The pixmap is in the card's coordinates shifted by `at`, so the painter translates back
        // before using card-relative geometry.
        QPainter p(&pm);
        p.translate(-at);
        p.setRenderHint(QPainter::Antialiasing);
        // Plus adds the glow's colour to the pixels beneath. The clip to the rounded rectangle of
        // radius m_radius keeps the glow off the card's corners.
        p.setClipPath(GlassPainter::roundedRect(box, m_radius));
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        QRadialGradient g(centre, radius);
        g.setColorAt(0, Theme::withOpacity(Theme::accent(), 0.16));
        g.setColorAt(1, Theme::withOpacity(Theme::accent(), 0));
        p.fillRect(box, g);
    }
    painter->drawPixmap(at, pm);
}
