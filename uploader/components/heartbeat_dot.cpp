/*
 * Colours the dot from the age of the last heartbeat. It checks again on a timer and whenever the
 * beat or the clock is replaced. The clock is a function, so the colour can be tested at chosen
 * times.
 */
#include "uploader/components/heartbeat_dot.h"

#include "qt/kit/theme.h"

#include <QTimer>

HeartbeatDot::HeartbeatDot(QWidget *parent)
    : ColorDot(7, Theme::bad(), parent), m_now([] { return QDateTime::currentDateTimeUtc(); }),
      m_timer(new QTimer(this))
{
    m_timer->setInterval(kRecheckMs);
    connect(m_timer, &QTimer::timeout, this, &HeartbeatDot::recheck);
    m_timer->start();
}

QColor HeartbeatDot::colorFor(const std::optional<QDateTime> &lastBeat, const QDateTime &now)
{
    if (!lastBeat || !lastBeat->isValid())
        return Theme::bad();
    // Strictly under 90: a beat exactly 90 seconds old is red. A beat later than now gives a
    // negative age and is green.
    return lastBeat->secsTo(now) < kFreshSeconds ? Theme::ok() : Theme::bad();
}

void HeartbeatDot::setLastBeat(const std::optional<QDateTime> &lastBeat)
{
    m_lastBeat = lastBeat;
    recheck();
}

void HeartbeatDot::setClock(std::function<QDateTime()> now)
{
    m_now = std::move(now);
    recheck();
}

void HeartbeatDot::setRecheckInterval(int ms) { m_timer->setInterval(ms); }

void HeartbeatDot::recheck() { setColor(colorFor(m_lastBeat, m_now())); }
