/*
 * Reads PRETTY_HOSTNAME from /etc/machine-info. It falls back to the host name when the file, the
 * key or a non-empty value is missing.
 */
#include "uploader/core/desktop/computer_name.h"

#include <QFile>
#include <QSysInfo>

QString ComputerName::get()
{
    QFile info(QStringLiteral("/etc/machine-info"));
    if (info.open(QIODevice::ReadOnly)) {
        while (!info.atEnd()) {
            const QString line = QString::fromUtf8(info.readLine()).trimmed();
            if (!line.startsWith(QLatin1String("PRETTY_HOSTNAME=")))
                continue;
            // Skips "PRETTY_HOSTNAME=", which is 16 characters.
            QString value = line.mid(16);
            // One pair of matching quotes is removed, so "Lab PC" becomes Lab PC. An unmatched
            // quote stays.
            if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            if (!value.isEmpty())
                return value;
        }
    }
    return QSysInfo::machineHostName();
}
