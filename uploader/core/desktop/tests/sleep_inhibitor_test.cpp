/*
 * Checks that DBusSleepInhibitor copes with having no D-Bus: the test passes if begin, end and an
 * unmatched second begin all return without crashing.
 */
#include "uploader/core/desktop/dbus_sleep_inhibitor.h"

#include <QTest>

// Without any bus the inhibitor does nothing and says nothing.
class SleepInhibitorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Both addresses point at paths that do not exist, so no bus connection can succeed.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/session");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system");
    }

    void silentWithoutBus()
    {
        DBusSleepInhibitor inhibitor;
        inhibitor.begin(QStringLiteral("正在转码上传视频"));
        inhibitor.end();
        inhibitor.begin(QStringLiteral("正在转码上传视频"));
    }
};

QTEST_GUILESS_MAIN(SleepInhibitorTest)
#include "sleep_inhibitor_test.moc"
