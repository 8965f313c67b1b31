/*
 * Widens a widget's painted bounds by m_reach and runs the m_under callback first, beneath the
 * widget's own pixels.
 */
#include "qt/kit/overflow_effect.h"

#include <QPainter>

OverflowEffect::OverflowEffect(QMarginsF reach, Painter under, QObject *parent)
    : QGraphicsEffect(parent), m_reach(reach), m_under(std::move(under))
{}

void OverflowEffect::setReach(QMarginsF reach)
{
    if (reach == m_reach)
        return;
    m_reach = reach;
    updateBoundingRect();
}

QRectF OverflowEffect::boundingRectFor(const QRectF &rect) const { return rect.marginsAdded(m_reach); }

void OverflowEffect::draw(QPainter *painter)
{
    if (m_under) {
        // Saved and restored so the callback's pen, clip or transform cannot leak into drawSource.
        painter->save();
        m_under(*painter);
        painter->restore();
    }
    drawSource(painter);
}
