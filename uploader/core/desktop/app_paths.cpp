/*
 * Builds the two folder paths from Qt's writable standard locations; only the data folder is
 * created.
 */
#include "uploader/core/desktop/app_paths.h"

#include <QDir>
#include <QStandardPaths>

QString AppPaths::dataFolder()
{
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/VelmoraTavo");
    // The mkpath result is ignored, so the path is returned even when it cannot be created.
    QDir().mkpath(dir);
    return dir;
}

QString AppPaths::workFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/TavoUploader");
}
