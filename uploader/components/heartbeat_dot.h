#pragma once

#include "uploader/components/color_dot.h"

#include <QDateTime>

#include <functional>
#include <optional>

class QTimer;

// The remote agent's status dot: green while the last heartbeat is under 90 seconds old, red
// otherwise. It looks again every few seconds, so an agent that went quiet does not stay green.
class HeartbeatDot : public ColorDot
{
    Q_OBJECT

public:
    static constexpr int kFreshSeconds = 90;
    static constexpr int kRecheckMs = 5000;

    explicit HeartbeatDot(QWidget *parent = nullptr);

    static QColor colorFor(const std::optional<QDateTime> &lastBeat, const QDateTime &now);

    void setLastBeat(const std::optional<QDateTime> &lastBeat);
    // Tests give their own clock and pace.
    void setClock(std::function<QDateTime()> now);
    void setRecheckInterval(int ms);

private:
    void recheck();

    std::optional<QDateTime> m_lastBeat;
    std::function<QDateTime()> m_now;
    QTimer *m_timer;
};
