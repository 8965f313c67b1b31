/*
 * Drives every added part's EntranceEffect from one Transition: each progress value the transition
 * reports goes to all effects in the order they were added.
 */
#include "qt/kit/entrance.h"

#include "qt/kit/entrance_effect.h"

#include <QWidget>

Entrance::Entrance(Timing timing, QObject *parent)
    : QObject(parent), m_transition(new Transition(std::move(timing), this))
{
    connect(m_transition, &Transition::progressed, this, [this](double p) {
        for (EntranceEffect *part : std::as_const(m_parts))
            part->setProgress(p);
    });
}

void Entrance::add(QWidget *part, double offsetFrom, double scaleFrom)
{
    auto *effect = new EntranceEffect(offsetFrom, scaleFrom, part);
    // A part added while the transition moves joins at its current value, so it stays in step;
    // otherwise it starts hidden at 0.
    effect->setProgress(m_transition->isMoving() ? m_transition->value() : 0);
    part->setGraphicsEffect(effect);
    m_parts.append(effect);
}

// With no parts added, the transition's own value is reported.
double Entrance::progress() const { return m_parts.isEmpty() ? m_transition->value() : m_parts.first()->progress(); }

void Entrance::play(QWidget *viewer) { m_transition->play(viewer); }
