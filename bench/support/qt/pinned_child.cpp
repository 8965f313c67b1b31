/*
 * Starts a child program through QProcess on a chosen set of cores, then stops it, explains how it
 * ended and reads tagged lines from its output. launch builds the affinity set before starting the
 * child. end escalates from terminate to kill. endedWhy and readLine only read from the QProcess
 * that launch returned.
 */
#include "bench/support/qt/pinned_child.h"

#include "bench/support/cpu_cores.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>

namespace PinnedChild {

std::unique_ptr<QProcess> launch(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                                 const std::vector<int> &cores)
{
    auto p = std::make_unique<QProcess>();
    p->setProgram(program);
    p->setArguments(args);
    p->setProcessEnvironment(env);
    const cpu_set_t set = bench::cpuSetOf(cores);
    // The modifier runs in the child between fork and exec, so the program starts already pinned
    // and gets SIGTERM when its parent dies.
    p->setChildProcessModifier([set] {
        sched_setaffinity(0, sizeof(set), &set);
        // Stopped with the bench, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    p->start();
    if (!p->waitForStarted(10000)) {
        std::fprintf(stderr, "%s: cannot start %s\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(program));
        return nullptr;
    }
    return p;
}

void end(std::unique_ptr<QProcess> &p)
{
    if (!p)
        return;
    p->terminate();
    // A child that ignores SIGTERM for 5 s is killed and given 2 s more to finish.
    if (!p->waitForFinished(5000)) {
        p->kill();
        p->waitForFinished(2000);
    }
    p.reset();
}

QString endedWhy(QProcess &p)
{
    if (p.state() == QProcess::Running)
        return {};
    // Waiting lets the exit status and the tail of stderr settle before they are read.
    p.waitForFinished(1000);
    const QList<QByteArray> lines = p.readAllStandardError().trimmed().split('\n');
    const QString how = p.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                              : QStringLiteral("exited with code %1").arg(p.exitCode());
    return how + QStringLiteral("; its last words: ") +
           QString::fromUtf8(lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join(" / "));
}

QByteArray readLine(QProcess &p, const QByteArray &prefix, int ms)
{
    QElapsedTimer t;
    t.start();
    QByteArray seen;
    while (t.elapsed() < ms) {
        p.waitForReadyRead(100);
        seen += p.readAllStandardOutput();
        for (const QByteArray &line : seen.split('\n'))
            if (line.startsWith(prefix))
                return line.mid(prefix.size()).trimmed();
    }
    return {};
}

}  // namespace PinnedChild
