#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGHUP turned into a signal on the main thread (a self-pipe read by a notifier).
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

signals:
    void received(int signal);

private:
    QSocketNotifier *m_notifier = nullptr;
};
