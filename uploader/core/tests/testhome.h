#pragma once

#include <QByteArray>
#include <QSettings>
#include <QTemporaryDir>

// A fresh HOME with its own XDG folders and settings file, for one test.
class TestHome
{
public:
    TestHome()
    {
        const QByteArray root = dir_.path().toUtf8();
        // qputenv, not setenv: QtTest's watchdog thread reads the environment under Qt's lock.
        qputenv("HOME", root);
        qputenv("XDG_DATA_HOME", root + "/data");
        qputenv("XDG_CACHE_HOME", root + "/cache");
        qputenv("XDG_CONFIG_HOME", root + "/config");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path() + QStringLiteral("/config"));
    }

    QString path() const { return dir_.path(); }
    QString data() const { return dir_.path() + QStringLiteral("/data/VelmoraTavo"); }
    QString work() const { return dir_.path() + QStringLiteral("/cache/TavoUploader"); }

private:
    QTemporaryDir dir_;
};
