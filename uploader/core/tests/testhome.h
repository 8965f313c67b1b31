#pragma once

#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>

// A fresh HOME with its own XDG folders and settings file, for one test.
class TestHome {
public:
    TestHome()
    {
        const QByteArray root = dir_.path().toUtf8();
        setenv("HOME", root.constData(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
        setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path() + QStringLiteral("/config"));
    }

    QString path() const { return dir_.path(); }
    QString data() const { return dir_.path() + QStringLiteral("/data/VelmoraTavo"); }
    QString work() const { return dir_.path() + QStringLiteral("/cache/TavoUploader"); }

private:
    QTemporaryDir dir_;
};
