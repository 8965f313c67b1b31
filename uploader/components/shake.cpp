#include "uploader/components/shake.h"

#include <QEvent>
#include <QWidget>
#include <cmath>
#include <numbers>

Shake::Shake(double travel, QWidget *target, double animatableData)
    : QObject(target), m_target(target), m_travel(travel), m_data(animatableData), m_rest(target->pos())
{
    target->installEventFilter(this);
    place();
}

double Shake::offsetFor(double travel, double data)
{
    // Whole numbers land exactly at rest, free of the rounding in sin(kπ).
    if (data == std::floor(data))
        return 0;
    return travel * std::sin(data * std::numbers::pi * 4);
}

void Shake::setAnimatableData(double data)
{
    if (data == m_data)
        return;
    m_data = data;
    place();
}

void Shake::place()
{
    const int shift = int(std::lround(offset()));
    if (shift == m_shift)
        return;
    m_shift = shift;
    m_target->move(m_rest + QPoint(shift, 0));
}

bool Shake::eventFilter(QObject *watched, QEvent *event)
{
    // A move that is not ours is the layout placing the widget: that is its new place at rest.
    if (watched == m_target && event->type() == QEvent::Move && m_target->pos() != m_rest + QPoint(m_shift, 0)) {
        m_rest = m_target->pos();
        if (m_shift != 0)
            m_target->move(m_rest + QPoint(m_shift, 0));
    }
    return QObject::eventFilter(watched, event);
}
