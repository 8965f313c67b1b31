/*
 * Tests that Seal signs and verifies a bundle's contents, using a sealed test bundle that init
 * rebuilds in a new temporary folder before every test function and every data row. Each row of
 * tamperedBundleFails_data carries one change as a function object. tamperedBundleFails applies
 * that change to the bundle, expects Seal::verify to fail against the bundle's public key, and
 * checks the shape of the error text. The other tests check that an untouched bundle verifies and
 * that its manifest lists links with their targets. They also check that a symbolic link leading
 * out of the bundle blocks both sign and verify.
 */
#include "installer/core/ed25519.h"
#include "installer/core/seal.h"
#include "installer/core/testing/test_bundle.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using tavo::test::TestBundle;

class SealTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void sealedBundlePasses();
    void tamperedBundleFails_data();
    void tamperedBundleFails();
    void linkLeavingTheBundleCannotBeSealed();

private:
    // Held by pointer so init can swap in a new folder; destroying the old QTemporaryDir deletes
    // it and the bundle inside by default.
    std::unique_ptr<QTemporaryDir> m_dir;
    TestBundle m_bundle;
};

void SealTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // No sign call follows here, yet sealedBundlePasses verifies at once, so the bundle comes back
    // already sealed.
    m_bundle = tavo::test::makeBundle(m_dir->path(), QStringLiteral("Demo.app"), QStringLiteral("com.example.demo"),
                                      QStringLiteral("/bin/true"));
}

void SealTest::sealedBundlePasses()
{
    const ToolResult r = Seal::verify(m_bundle.path, m_bundle.publicKey);
    QVERIFY2(r.ok(), qPrintable(r.text));
    QString error;
    const auto manifest = Seal::manifestOf(m_bundle.path, &error);
    QVERIFY(manifest);
    // The manifest records a link by its own path and its target text, and it does not list the
    // _CodeSignature folder that holds it.
    QVERIFY(manifest->contains("Contents/Resources/tool-link"));
    QVERIFY(manifest->contains("\"target\": \"bin/tool\""));
    QVERIFY(!manifest->contains("_CodeSignature"));
}

using Change = std::function<void(const QString &bundle, const TestBundle &sealed)>;
// Registers the function type so QTest can carry it in a data column.
Q_DECLARE_METATYPE(Change)

void SealTest::tamperedBundleFails_data()
{
    QTest::addColumn<Change>("change");
    // Builds a path under the bundle's Contents folder, for example "MacOS/demo" gives
    // "<bundle>/Contents/MacOS/demo".
    auto path = [](const QString &b, const char *rel) { return b + QStringLiteral("/Contents/") + QLatin1String(rel); };
    // XOR with 1 always changes the byte at offset 100 and leaves the file size the same, so only
    // a content hash can catch it.
    QTest::newRow("a changed byte") << Change([=](const QString &b, const TestBundle &) {
        QFile f(path(b, "MacOS/demo"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(100);
        char c;
        f.getChar(&c);
        f.seek(100);
        f.putChar(char(c ^ 1));
    });
    QTest::newRow("an added file") << Change(
        [=](const QString &b, const TestBundle &) { tavo::test::writeFile(path(b, "Resources/extra"), "x"); });
    // An empty folder whose name starts with a dot must still make verify fail.
    QTest::newRow("an added hidden folder")
        << Change([=](const QString &b, const TestBundle &) { QDir().mkpath(path(b, "Resources/.hidden")); });
    QTest::newRow("a removed file") << Change(
        [=](const QString &b, const TestBundle &) { QFile::remove(path(b, "Resources/logo.png")); });
    QTest::newRow("a changed link") << Change([=](const QString &b, const TestBundle &) {
        QFile::remove(path(b, "Resources/tool-link"));
        QFile::link(QStringLiteral("logo.png"), path(b, "Resources/tool-link"));
    });
    // The new link uses the same target text as the sealed tool-link, so only the entry's kind and
    // content differ.
    QTest::newRow("a file turned into a link") << Change([=](const QString &b, const TestBundle &) {
        QFile::remove(path(b, "Resources/logo.png"));
        QFile::link(QStringLiteral("bin/tool"), path(b, "Resources/logo.png"));
    });
    // Only the permission bits change and the bytes stay the same, so verify must compare modes as
    // well.
    QTest::newRow("a changed mode") << Change([=](const QString &b, const TestBundle &) {
        QFile::setPermissions(path(b, "Resources/logo.png"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    QTest::newRow("a missing manifest") << Change(
        [=](const QString &b, const TestBundle &) { QFile::remove(path(b, "_CodeSignature/manifest.json")); });
    QTest::newRow("no seal at all") << Change(
        [=](const QString &b, const TestBundle &) { QDir(path(b, "_CodeSignature")).removeRecursively(); });
    // Verify must fail when the seal folder holds anything besides the manifest.
    QTest::newRow("an extra file beside the seal") << Change(
        [=](const QString &b, const TestBundle &) { tavo::test::writeFile(path(b, "_CodeSignature/other"), "x"); });
    QTest::newRow("a rewritten manifest") << Change([=](const QString &b, const TestBundle &) {
        // Re-listing after a change without the private key: the old signature no longer matches.
        tavo::test::writeFile(path(b, "Resources/extra"), "x");
        QString error;
        tavo::test::writeFile(path(b, "_CodeSignature/manifest.json"), *Seal::manifestOf(b, &error));
    });
    QTest::newRow("sealed by another key")
        << Change([=](const QString &b, const TestBundle &) { Seal::sign(b, Ed25519::generatePrivateKeyPem()); });
}

void SealTest::tamperedBundleFails()
{
    QFETCH(Change, change);
    change(m_bundle.path, m_bundle);
    const ToolResult r = Seal::verify(m_bundle.path, m_bundle.publicKey);
    QVERIFY(!r.ok());
    // "<path>：<what is wrong>", told in Chinese after the path.
    const qsizetype colon = r.text.lastIndexOf(QStringLiteral("："));
    // colon > 0 requires a path before the colon, and colon + 1 < size requires a message after
    // it.
    QVERIFY2(colon > 0 && colon + 1 < r.text.size(), qPrintable(r.text));
    // Any Latin letter after the colon fails the test. The colon itself is included by mid(colon),
    // but it is not a letter.
    QVERIFY2(!r.text.mid(colon).contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(r.text));
}

void SealTest::linkLeavingTheBundleCannotBeSealed()
{
    // One absolute target and one relative target that climbs out of the bundle.
    for (const QString &target : {QStringLiteral("/etc/passwd"), QStringLiteral("../../../outside")}) {
        const QString link = m_bundle.path + QStringLiteral("/Contents/Resources/out");
        // QFile::link fails when the link path already exists, so the previous pass's link is
        // removed first.
        QFile::remove(link);
        QVERIFY(QFile::link(target, link));
        // Verify must fail too, since the bundle now holds an entry the seal never covered, and
        // that entry leaves the bundle.
        QVERIFY(!Seal::sign(m_bundle.path, m_bundle.key).ok());
        QVERIFY(!Seal::verify(m_bundle.path, m_bundle.publicKey).ok());
    }
}

QTEST_GUILESS_MAIN(SealTest)
#include "seal_test.moc"
