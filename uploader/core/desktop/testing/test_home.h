#pragma once

#include <QByteArray>
#include <QSettings>
#include <QTemporaryDir>

namespace tavo::test {

// A fresh HOME with its own XDG folders and settings file, for one test.
class TestHome
{
public:
    TestHome()
    {
        const QByteArray root = m_dir.path().toUtf8();
        // qputenv, not setenv: QtTest's watchdog thread reads the environment under Qt's lock.
        qputenv("HOME", root);
        qputenv("XDG_DATA_HOME", root + "/data");
        qputenv("XDG_CACHE_HOME", root + "/cache");
        qputenv("XDG_CONFIG_HOME", root + "/config");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path() + QStringLiteral("/config"));
    }

    QString path() const { return m_dir.path(); }
    QString data() const { return m_dir.path() + QStringLiteral("/data/VelmoraTavo"); }
    QString work() const { return m_dir.path() + QStringLiteral("/cache/TavoUploader"); }

private:
    QTemporaryDir m_dir;
};

}  // namespace tavo::test
