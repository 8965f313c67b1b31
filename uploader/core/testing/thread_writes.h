#pragma once

#include <QByteArray>
#include <QFile>

namespace tavo::test {

// Bytes this thread has handed to write calls so far (any file, pipe or socket); -1 when unknown.
inline qint64 threadWrites()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

}  // namespace tavo::test
