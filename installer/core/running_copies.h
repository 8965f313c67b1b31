#pragma once

#include <QList>
#include <QString>
#include <sys/types.h>

// Running copies of an installed application: processes of this user whose executable is the main
// program of a bundle with the given identifier (helpers inside the bundle do not count).
class RunningCopy
{
public:
    static QList<RunningCopy> find(const QString &bundleID);
    // The bundle identifier of the bundle whose main program is executable, empty when it is none.
    static QString bundleIDOf(const QString &executable);

    pid_t pid() const { return m_pid; }
    // Polite request: SIGTERM (the uploader pauses its jobs on it).
    void terminate() const;
    void forceTerminate() const;
    // Gone, a zombie, or the pid now belongs to another process.
    bool isTerminated() const;

    RunningCopy(pid_t pid, quint64 startTime) : m_pid(pid), m_startTime(startTime) {}

private:
    pid_t m_pid;
    quint64 m_startTime;
};
