#pragma once

#include "bench/idle/x_screen.h"

#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// The desktop the programs are measured on: an X server, a session bus, the film site's fixture pages on
// loopback and the stand-in server with one account of this run's own, the helpers on the bench's other cores;
// and the environment a measured program starts in, with its own HOME in the run's folder.
class Session
{
public:
    static constexpr QSize kScreen = QSize(1440, 900);

    // Measures on core, or without one (negative) on the quickest of the bench's own cores; false (and said on
    // stderr) when a part did not start.
    bool start(int core);
    // Ends the helpers, the X server last.
    void stop();
    QProcessEnvironment appEnv(bool still) const;

    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    XScreen &screen() const { return *m_screen; }
    const std::vector<int> &appCore() const { return m_appCore; }
    const std::vector<int> &helperCores() const { return m_helperCores; }
    QString api() const { return m_api; }
    QString token() const { return m_token; }

private:
    QTemporaryDir m_dir;
    std::vector<int> m_appCore;
    std::vector<int> m_helperCores;
    std::unique_ptr<QProcess> m_xvfb, m_bus, m_server;
    std::unique_ptr<XScreen> m_screen;
    QByteArray m_display, m_busAddress;
    QString m_api, m_token;
};
