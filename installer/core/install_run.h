#pragma once

#include "installer/core/install_settings.h"
#include "installer/core/run_stop.h"
#include "installer/core/tool_result.h"

#include <QString>

class InstallSink;

// One installation, step by step: check, quit the old copy, copy, verify, finish. Runs on a worker
// thread and reports through the sink; throws InstallError or SystemError when a step fails. Asked to
// stop, it ends at the next step or block before the new copy replaces the old one, taking away what it
// has put together; from the replacement on it runs to its end.
class InstallRun
{
public:
    InstallRun(InstallSettings settings, InstallSink &sink, RunStop *stop = nullptr)
        : m_s(std::move(settings)), m_sink(sink), m_stop(stop ? *stop : m_unstopped)
    {}
    void run();

    // Steps, public so tests can drive one at a time.
    void check();
    void quitRunning();
    void copyApp();
    void verify();
    void writeDesktopEntry();

private:
    void copyPrivileged();
    // Moves the staged bundle into the target in one step; false when refused for lack of permission.
    bool replace(const QString &staged);
    void raise(double value);
    void pause(double seconds);
    void stopIfAsked() const;
    // The staging folder goes with a stop: nothing half made stays beside the old copy.
    void stopIfAskedDropping(const QString &stage) const;
    void verifyOrThrow(const QString &bundle);
    // Where the new copy was put: the target, or its physical path after an administrator copy.
    QString installed() const;

    // m_s: the install settings, in the service's own short name.
    InstallSettings m_s;
    InstallSink &m_sink;
    RunStop m_unstopped;
    RunStop &m_stop;
    double m_progress = 0;
    QString m_installed;
};
