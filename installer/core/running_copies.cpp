/*
 * Finds processes of the current user whose executable is the main program of a bundle, and
 * signals them. find scans /proc, resolves each process's exe link, and asks bundleIDOf whether
 * that file is the CFBundleExecutable named in the Info.plist beside its MacOS folder. Each copy
 * keeps its pid together with the start time read from /proc/<pid>/stat, and the signalling
 * methods read it again before acting, so a pid since taken by another process counts as
 * terminated.
 */
#include "installer/core/running_copies.h"

#include "installer/core/property_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ProcStat {
    char state;
    quint64 startTime;
};

// Fields of /proc/<pid>/stat after the command name, which may hold spaces and parentheses.
std::optional<ProcStat> readStat(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.readAll();
    // The command name may itself contain ')', so the last one marks where it ends.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // close + 2 passes the ')' and the space after it, so line field 3 lands at index 0 and field
    // 22 at index 19.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // state is field 3 of the line, starttime field 22.
    if (fields.size() < 20 || fields[0].isEmpty())
        return std::nullopt;
    return ProcStat{fields[0].at(0), fields[19].toULongLong()};
}

}  // namespace

QString RunningCopy::bundleIDOf(const QString &executable)
{
    const QFileInfo exe(executable);
    const QDir macos = exe.dir();
    // The executable must lie directly in a folder named MacOS, whose parent is Contents, as in
    // A.app/Contents/MacOS/a.
    if (macos.dirName() != QLatin1String("MacOS"))
        return {};
    const QString contents = QDir::cleanPath(macos.absolutePath() + QStringLiteral("/.."));
    if (QFileInfo(contents).fileName() != QLatin1String("Contents"))
        return {};
    const auto info = PropertyList::readFile(contents + QStringLiteral("/Info.plist"));
    // A helper in MacOS whose file name differs from CFBundleExecutable gives an empty identifier
    // and is not counted.
    if (!info || info->value(QStringLiteral("CFBundleExecutable")).toString() != exe.fileName())
        return {};
    return info->value(QStringLiteral("CFBundleIdentifier")).toString();
}

QList<RunningCopy> RunningCopy::find(const QString &bundleID)
{
    QList<RunningCopy> copies;
    // bundleIDOf gives empty for anything that is not a main program, so an empty bundleID would
    // otherwise match all such processes.
    if (bundleID.isEmpty())
        return copies;
    const uid_t me = ::getuid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : entries) {
        bool ok = false;
        const pid_t pid = pid_t(name.toInt(&ok));
        if (!ok || pid == ::getpid())
            continue;
        struct stat st;
        // The owner of /proc/<pid> is the process's user; processes of other users are passed
        // over.
        if (::stat(QStringLiteral("/proc/%1").arg(pid).toLocal8Bit().constData(), &st) != 0 || st.st_uid != me)
            continue;
        QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        // A copy started before the last install runs a program that has been replaced.
        if (exe.endsWith(QLatin1String(" (deleted)")))
            exe.chop(10);
        if (exe.isEmpty() || bundleIDOf(exe) != bundleID)
            continue;
        const auto stat = readStat(pid);
        // A process whose stat cannot be read, or a zombie, is left out.
        if (stat && stat->state != 'Z')
            copies.append(RunningCopy(pid, stat->startTime));
    }
    return copies;
}

void RunningCopy::terminate() const
{
    // Checked first, so a pid now held by another process is not signalled.
    if (!isTerminated())
        ::kill(m_pid, SIGTERM);
}

void RunningCopy::forceTerminate() const
{
    if (!isTerminated())
        ::kill(m_pid, SIGKILL);
}

bool RunningCopy::isTerminated() const
{
    const auto stat = readStat(m_pid);
    return !stat || stat->state == 'Z' || stat->startTime != m_startTime;
}
