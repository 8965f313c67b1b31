#pragma once

#include "installer/core/install_settings.h"
#include "installer/core/tool_result.h"

#include <QString>

class InstallSink;

// One installation, step by step: check, quit the old copy, copy, verify, finish. Runs on a worker
// thread and reports through the sink; throws InstallError or SystemError when a step fails.
class InstallRun
{
public:
    InstallRun(InstallSettings settings, InstallSink &sink) : m_s(std::move(settings)), m_sink(sink) {}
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
    void verifyOrThrow(const QString &bundle);
    // Where the new copy was put: the target, or its physical path after an administrator copy.
    QString installed() const;

    // m_s: the install settings, in the service's own short name.
    InstallSettings m_s;
    InstallSink &m_sink;
    double m_progress = 0;
    QString m_installed;
};
