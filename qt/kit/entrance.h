#pragma once

#include "qt/kit/transition.h"

#include <QList>
#include <QObject>

class EntranceEffect;
class QWidget;

// A screen's entrance when it is first shown: each part fades in while it moves up from an offset and grows
// from a scale, all parts together on one timing. Reduced motion or an unseen screen shows the parts in place.
class Entrance : public QObject
{
    Q_OBJECT

public:
    explicit Entrance(Timing timing, QObject *parent = nullptr);

    // Draws part through the entrance; a part with a graphics effect of its own needs a host widget around it.
    void add(QWidget *part, double offsetFrom, double scaleFrom = 1);
    void play(QWidget *viewer);
    // 0 before the entrance, 1 once the parts are in place (a spring may pass 1 on the way).
    double progress() const;
    const QList<EntranceEffect *> &parts() const { return m_parts; }

private:
    Transition *m_transition;
    QList<EntranceEffect *> m_parts;
};
