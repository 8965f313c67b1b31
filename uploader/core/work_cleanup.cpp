/*
 * Clears entries of a work folder that were left by processes which have ended. processNumber
 * reads the process number at the end of a name, and run probes that process with kill before
 * removing anything.
 */
#include "uploader/core/work_cleanup.h"

#include "qt/base/ascii.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>

int WorkCleanup::processNumber(const QString &name)
{
    // enc-123 gives 123 and a-+7 gives 7. A last piece with any non-digit, or above the int range,
    // gives -1.
    const QStringList pieces = name.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return -1;
    QString piece = pieces.last();
    if (piece.startsWith(QLatin1Char('+')))
        piece.remove(0, 1);
    if (piece.isEmpty())
        return -1;
    qint64 value = 0;
    for (QChar c : piece) {
        if (!Ascii::isDigit(c))
            return -1;
        value = value * 10 + (c.unicode() - u'0');
        if (value > 2147483647)
            return -1;
    }
    return int(value);
}

void WorkCleanup::run(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        // job- entries are kept even when their name ends in the number of an ended process.
        if (name.startsWith(QLatin1String("job-")))
            continue;
        const int pid = processNumber(name);
        if (pid < 0)
            continue;
        // Signal 0 only probes. Success, or any error other than ESRCH such as EPERM, means the
        // process may still exist, so the entry stays.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        // A link to a folder is removed as a file, so the contents of its target are untouched.
        if (info.isDir() && !info.isSymLink())
            QDir(path).removeRecursively();  // removes links inside, never their targets
        else
            QFile::remove(path);
    }
}
