#include "uploader/core/desktop/keychain.h"
#include "uploader/core/desktop/testing/test_home.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace tavo::test;

namespace {

void writeLegacy(const QByteArray &token)
{
    QDir().mkpath(Keychain::legacyFolder());
    QFile file(Keychain::legacyFile(QStringLiteral("session")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(token);
}

// What the Secret Service itself holds for the item, read with its own tool.
QByteArray storedSecret()
{
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"), Keychain::kService,
                                                 QStringLiteral("user"), QStringLiteral("session")});
    lookup.waitForFinished();
    return lookup.readAllStandardOutput();
}

}  // namespace

// Runs without a Secret Service by default; the wrapper script sets TAVO_SECRET_SERVICE=1 once
// a real gnome-keyring answers on a private session bus.
class KeychainTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The legacy folder is fixed for the process; every test shares this one home.
        m_home = std::make_unique<TestHome>();
        m_withStore = qEnvironmentVariableIntValue("TAVO_SECRET_SERVICE") == 1;
        if (!m_withStore)
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    }
    void init()
    {
        Keychain::remove(QStringLiteral("session"));
        QVERIFY(!QFile::exists(Keychain::legacyFile(QStringLiteral("session"))));
    }

    void legacyLocation()
    {
        QCOMPARE(Keychain::legacyFile(QStringLiteral("a/b")),
                 m_home->path() + QStringLiteral("/Library/Application Support/Velmora Tavo/a_b.token"));
    }

    void withoutStoreFailsQuietly()
    {
        if (m_withStore)
            QSKIP("a Secret Service is running");
        Keychain::save(QStringLiteral("tok"), QStringLiteral("session"));
        QCOMPARE(Keychain::read(QStringLiteral("session")), QString());
        // The earlier file still works and stays, since the store could not take the token.
        writeLegacy("old-token");
        QCOMPARE(Keychain::read(QStringLiteral("session")), QStringLiteral("old-token"));
        QVERIFY(QFile::exists(Keychain::legacyFile(QStringLiteral("session"))));
        Keychain::remove(QStringLiteral("session"));
        QVERIFY(!QFile::exists(Keychain::legacyFile(QStringLiteral("session"))));
    }

    void saveReadReplace()
    {
        if (!m_withStore)
            QSKIP("needs a Secret Service");
        Keychain::save(QStringLiteral("first"), QStringLiteral("session"));
        Keychain::save(QStringLiteral("令牌\n"), QStringLiteral("session"));
        QCOMPARE(Keychain::read(QStringLiteral("session")), QStringLiteral("令牌\n"));  // unchanged, not trimmed
        QCOMPARE(storedSecret(), QStringLiteral("令牌\n").toUtf8());                    // plain UTF-8, nothing else
        Keychain::save(QString(), QStringLiteral("session"));
        QTRY_COMPARE(Keychain::unanswered(), 0);
        QCOMPARE(Keychain::read(QStringLiteral("session")), QString());
        Keychain::remove(QStringLiteral("session"));
        Keychain::remove(QStringLiteral("session"));  // nothing left: still quiet
        QCOMPARE(Keychain::read(QStringLiteral("session")), QString());
    }

    void legacyFileMovesIntoStore()
    {
        if (!m_withStore)
            QSKIP("needs a Secret Service");
        writeLegacy("old-token");
        QCOMPARE(Keychain::read(QStringLiteral("session")), QStringLiteral("old-token"));
        // The file goes once the store has answered that it holds the token.
        QTRY_VERIFY(!QFile::exists(Keychain::legacyFile(QStringLiteral("session"))));
        QCOMPARE(Keychain::read(QStringLiteral("session")), QStringLiteral("old-token"));
        QVERIFY(QDir(Keychain::legacyFolder()).exists());
        Keychain::remove(QStringLiteral("session"));
        QCOMPARE(Keychain::read(QStringLiteral("session")), QString());
    }

    void invalidUtf8MeansNoSession()
    {
        writeLegacy("\xff\xfe");
        QCOMPARE(Keychain::read(QStringLiteral("session")), QString());
    }

private:
    std::unique_ptr<TestHome> m_home;
    bool m_withStore = false;
};

QTEST_GUILESS_MAIN(KeychainTest)
#include "keychain_test.moc"
