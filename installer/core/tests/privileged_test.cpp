// Installs into a destination the user may not write, through a stand-in for pkexec. Run as root, the test
// makes a root-owned destination and a setuid stand-in, then continues as nobody, as a normal user would.
#include "installer/core/installer.h"
#include "installer/core/privileged_command.h"
#include "installer/core/seal.h"
#include "installer/core/tests/test_bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using tavo::test::TestBundle;

namespace {

const QString kID = QStringLiteral("com.example.demo");
const uid_t kNobody = 65534;

// Set up by main before the tests.
QString g_work;           // root-owned folder holding the destinations and the stand-in
QString g_pkexec;         // the stand-in
bool g_elevates = false;  // the stand-in really gains rights (the test started as root)

QString hostileName() { return QStringLiteral("-A'B \"$x\"; echo no\n\\z"); }

QString manifest(const QString &bundle)
{
    QString error;
    return QString::fromUtf8(Seal::manifestOf(bundle, &error).value_or(QByteArray()));
}

}  // namespace

class PrivilegedTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void commandQuotesEveryPath();
    void installsWithAdministratorRights_data();
    void installsWithAdministratorRights();
    void dismissedPromptCancels();
    void refusedPromptIsACopyFailure();

private:
    std::unique_ptr<Installer> installer(const QString &dest);
    void runToEnd(Installer &ins);

    std::unique_ptr<QTemporaryDir> m_dir;
    TestBundle m_payload;
    QString m_log;
};

void PrivilegedTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_payload = tavo::test::makeBundle(m_dir->path(), QStringLiteral("Demo.app"), kID, QStringLiteral("/bin/true"));
    m_log = m_dir->filePath(QStringLiteral("pkexec.log"));
    qputenv("TAVO_FAKE_PKEXEC_LOG", QFile::encodeName(m_log));
    qunsetenv("TAVO_FAKE_PKEXEC");
}

std::unique_ptr<Installer> PrivilegedTest::installer(const QString &dest)
{
    Installer::Seams seams;
    seams.pauseScale = 0;
    seams.pkexec = g_pkexec;
    seams.desktopFolder = QString();
    const InstallerBundle bundle{
        m_dir->filePath(QStringLiteral("Installer.app/Contents")),
        tavo::test::installerInfo(QStringLiteral("Demo.app"), QStringLiteral("Demo"), kID, m_payload.publicKey)};
    return std::make_unique<Installer>(QStringList{QStringLiteral("TavoInstaller"), QStringLiteral("--dest"), dest,
                                                   QStringLiteral("-payload"), m_payload.path},
                                       bundle, seams);
}

void PrivilegedTest::runToEnd(Installer &ins)
{
    ins.start();
    QTRY_VERIFY_WITH_TIMEOUT(ins.phase().kind == Phase::Kind::Done || ins.phase().kind == Phase::Kind::Failed, 20000);
}

void PrivilegedTest::commandQuotesEveryPath()
{
    QCOMPARE(PrivilegedCommand::shellQuote(QStringLiteral("/Volumes/A'B")), QStringLiteral("'/Volumes/A'\\''B'"));
    // Run by the shell as it stands, hostile names arrive as plain text.
    const QString dest = m_dir->filePath(hostileName());
    QVERIFY(QDir().mkpath(dest));
    const QString command = PrivilegedCommand::install(m_payload.path, dest + QStringLiteral("/.stage"),
                                                       QStringLiteral("Demo.app"), dest + QStringLiteral("/Demo.app"));
    QVERIFY(command.startsWith(QStringLiteral("export LC_ALL=C && ")));
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    QVERIFY(sh.waitForFinished());
    QCOMPARE(sh.readAllStandardOutput(), QByteArray());
    QCOMPARE(sh.exitCode(), 0);
    QCOMPARE(manifest(dest + QStringLiteral("/Demo.app")), manifest(m_payload.path));
    QCOMPARE(QDir(dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Demo.app"});
}

void PrivilegedTest::installsWithAdministratorRights_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << QStringLiteral("plain");
    QTest::newRow("hostile name") << hostileName();
    QTest::newRow("not yet there") << QStringLiteral("missing/inner");
}

void PrivilegedTest::installsWithAdministratorRights()
{
    QFETCH(QString, folder);
    if (!g_elevates)
        QSKIP("needs a start as root to make the setuid stand-in");
    const QString dest = g_work + QStringLiteral("/dest/") + folder;
    auto ins = installer(dest);
    runToEnd(*ins);
    QVERIFY2(ins->phase() == Phase::done(), qPrintable(ins->phase().message));
    const QString target = dest + QStringLiteral("/Demo.app");
    QCOMPARE(manifest(target), manifest(m_payload.path));
    QCOMPARE(QFileInfo(target).ownerId(), uint(0));
    QVERIFY(!QFileInfo::exists(dest + QStringLiteral("/.Demo.installing")));
    QFile log(m_log);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> argv = log.readAll().split('\0');
    QCOMPARE(argv.value(0), QByteArray("/bin/sh"));
    QCOMPARE(argv.value(1), QByteArray("-c"));
    QVERIFY(argv.value(2).contains("/bin/rm -rf -- '"));
}

void PrivilegedTest::dismissedPromptCancels()
{
    qputenv("TAVO_FAKE_PKEXEC", "cancel");
    const QString dest = g_work + QStringLiteral("/dest/plain");
    const QString before = manifest(dest + QStringLiteral("/Demo.app"));
    auto ins = installer(dest);
    runToEnd(*ins);
    QCOMPARE(ins->phase(), Phase::failed(QStringLiteral("已取消：没有授权管理员权限")));
    QCOMPARE(ins->step(), Step::Copy);
    QCOMPARE(manifest(dest + QStringLiteral("/Demo.app")), before);
}

void PrivilegedTest::refusedPromptIsACopyFailure()
{
    qputenv("TAVO_FAKE_PKEXEC", "refuse");
    auto ins = installer(g_work + QStringLiteral("/dest/plain"));
    runToEnd(*ins);
    QCOMPARE(ins->phase(),
             Phase::failed(QStringLiteral("复制失败：Error executing command as another user: Not authorized")));
}

namespace {

bool run(const QStringList &args) { return QProcess::execute(args.first(), args.mid(1)) == 0; }

// As root: a root-owned work folder with the setuid stand-in, then the rest of the process as nobody.
bool prepare()
{
    char pattern[] = "/tmp/tavo-privileged-XXXXXX";
    if (!::mkdtemp(pattern))
        return false;
    g_work = QString::fromLocal8Bit(pattern);
    ::chmod(pattern, 0755);
    QDir().mkpath(g_work + QStringLiteral("/dest/plain"));
    QDir().mkpath(g_work + QStringLiteral("/dest/") + hostileName());
    g_pkexec = g_work + QStringLiteral("/pkexec");
    if (::geteuid() != 0) {
        // A folder this user cannot write; the stand-in gains nothing.
        QFile::copy(QStringLiteral(FAKE_PKEXEC), g_pkexec);
        QFile::setPermissions(g_pkexec, QFile::ReadOwner | QFile::ExeOwner);
        ::chmod(QFile::encodeName(g_work + "/dest/plain"), 0555);
        ::chmod(QFile::encodeName(g_work + "/dest"), 0555);
        return true;
    }
    if (!QFile::copy(QStringLiteral(FAKE_PKEXEC), g_pkexec) || ::chmod(QFile::encodeName(g_pkexec), 04755) != 0)
        return false;
    qputenv("TAVO_FAKE_PKEXEC_UID", QByteArray::number(kNobody));
    g_elevates = true;
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
           ::setresuid(kNobody, kNobody, kNobody) == 0;
}

void cleanUp()
{
    qunsetenv("TAVO_FAKE_PKEXEC");
    if (g_elevates)
        run({g_pkexec, QStringLiteral("/bin/rm"), QStringLiteral("-rf"), QStringLiteral("--"), g_work});
    else
        run({QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("chmod -R u+w \"$0\" && rm -rf \"$0\""),
             g_work});
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!prepare()) {
        std::perror("prepare");
        return 1;
    }
    PrivilegedTest test;
    const int rc = QTest::qExec(&test, argc, argv);
    cleanUp();
    return rc;
}

#include "privileged_test.moc"
