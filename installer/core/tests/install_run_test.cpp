/*
 * Drives the installer end to end against bundles built in a fresh temporary folder and checks
 * what lands on disk. Most tests build an Installer through installer(), whose seams put the
 * pkexec path and the menu folder inside that folder and scale pauses to zero. They then call
 * runToEnd, which starts the run and polls until Done or Failed, and compare the installed
 * bundle's manifest with the payload's. Other tests build InstallRun directly from InstallSettings
 * and a RecordingSink, to check quitting a running copy and a RunStop requested mid-copy. init()
 * replaces the folder, payload and destination before every test, so tests share no files.
 */
#include "installer/core/folder_size.h"
#include "installer/core/install_error.h"
#include "installer/core/install_run.h"
#include "installer/core/install_sink.h"
#include "installer/core/installer.h"
#include "installer/core/running_copies.h"
#include "installer/core/seal.h"
#include "installer/core/testing/test_bundle.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/stat.h>

using tavo::test::TestBundle;

namespace {

// Every bundle and the installer's info use this one identifier, and RunningCopy::find looks up
// running copies by it.
const QString kID = QStringLiteral("com.example.demo");

// Keeps every call in arrival order, so tests can read the last step reached, the exact list of
// details and the progress sequence.
class RecordingSink : public InstallSink
{
public:
    void setStep(Step step) override { steps.append(step); }
    void raiseProgress(double value) override { progress.append(value); }
    void setDetail(const QString &detail) override { details.append(detail); }
    QList<Step> steps;
    QList<double> progress;
    QStringList details;
};

// Asks the run to stop once the new copy is partly put together in its staging folder, as closing the window
// does; it reports from the run's own thread while the copy goes on beside it.
class StoppingSink : public RecordingSink
{
public:
    // The stop is held by reference, so the RunStop must outlive the sink; stage is the staging
    // path the run fills.
    StoppingSink(RunStop &stop, QString stage) : m_stop(stop), m_stage(std::move(stage)) {}
    void setDetail(const QString &detail) override
    {
        RecordingSink::setDetail(detail);
        // Any other detail passes through without stopping the run.
        if (!detail.startsWith(QStringLiteral("正在复制 ")) && !detail.startsWith(QStringLiteral("正在解压 ")))
            return;
        QElapsedTimer clock;
        clock.start();
        // Polls every 1 ms until the staging folder holds bytes, for at most 5000 ms, so the stop
        // falls during the copy rather than before it begins.
        while (folderSize(m_stage) == 0 && clock.elapsed() < 5000)
            QThread::msleep(1);
        // The stop is requested even when the wait timed out, so the run still ends.
        m_stop.request();
    }

private:
    RunStop &m_stop;
    QString m_stage;
};

// A bundle of many small files, so that putting it together takes a while.
TestBundle manyFiles(const QString &folder, const QString &id)
{
    TestBundle b = tavo::test::makeBundle(folder, QStringLiteral("Demo.app"), id, QStringLiteral("/bin/true"),
                                          QStringLiteral("3.0"));
    // 1500 files of 16 KiB each come to 24,000 KiB, enough for the copy to still be running when
    // the stop arrives.
    const QByteArray bytes(16 * 1024, 'x');
    for (int i = 0; i < 1500; ++i)
        tavo::test::writeFile(b.path + QStringLiteral("/Contents/Resources/part-%1").arg(i), bytes);
    // The files were added after the bundle was made, so it is sealed again to cover them;
    // otherwise the run would fail its signature check instead of being stopped.
    tavo::test::reseal(b);
    return b;
}

QString manifest(const QString &bundle)
{
    QString error;
    // A bundle with no readable manifest gives an empty string, so two missing bundles compare
    // equal; tests compare only against a payload that exists.
    return QString::fromUtf8(Seal::manifestOf(bundle, &error).value_or(QByteArray()));
}

}  // namespace

class InstallRunTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void installsIntoADestination();
    void replacesTheOldVersion();
    void zipPayloadInstalls();
    void tamperedPayloadKeepsTheOldVersion();
    void failuresGiveTheirMessages_data();
    void failuresGiveTheirMessages();
    void startOnlyFromReadyOrFailed();
    void defaultDestinationLeavesTheSystemMenuAlone();
    void runningCopyStopsPolitely();
    void runningCopyIsForced();
    void aStopMidCopyLeavesTheOldCopy_data();
    void aStopMidCopyLeavesTheOldCopy();
    void aStopForcesNothingToQuit();
    void abandonWaitsForTheHalfCopyToGo();

private:
    // Builds an Installer whose command line is the program name followed by args, trusting
    // m_payload's current public key.
    std::unique_ptr<Installer> installer(const QStringList &args);
    // Requires the phase to be Installing as soon as start() returns, then waits up to 20 s for
    // Done or Failed.
    void runToEnd(Installer &ins);
    // An old copy of the application that ignores the polite quit, running.
    bool startStubbornCopy(QProcess &child);

    // Held by pointer so init() can swap in a new folder for each test; replacing it lets the old
    // QTemporaryDir remove its folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    TestBundle m_payload;
    QString m_dest;
};

void InstallRunTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(m_dir->filePath(QStringLiteral("src")));
    m_payload = tavo::test::makeBundle(m_dir->filePath(QStringLiteral("src")), QStringLiteral("Demo.app"), kID,
                                       QStringLiteral("/bin/true"));
    // Neither folder exists yet, so every successful run must create the missing parents.
    m_dest = m_dir->filePath(QStringLiteral("Apps/nested"));
}

std::unique_ptr<Installer> InstallRunTest::installer(const QStringList &args)
{
    Installer::Seams seams;
    // Zero scales the run's pauses away. The pkexec path names a file that is never created, so
    // any attempt to elevate fails inside the test folder.
    seams.pauseScale = 0;
    seams.pkexec = m_dir->filePath(QStringLiteral("no-pkexec"));
    seams.desktopFolder = m_dir->filePath(QStringLiteral("menu"));
    const InstallerBundle bundle{
        m_dir->filePath(QStringLiteral("Installer.app/Contents")),
        tavo::test::installerInfo(QStringLiteral("Demo.app"), QStringLiteral("Demo"), kID, m_payload.publicKey)};
    return std::make_unique<Installer>(QStringList{QStringLiteral("TavoInstaller")} + args, bundle, seams);
}

void InstallRunTest::runToEnd(Installer &ins)
{
    ins.start();
    QCOMPARE(ins.phase().kind, Phase::Kind::Installing);
    QTRY_VERIFY_WITH_TIMEOUT(ins.phase().kind == Phase::Kind::Done || ins.phase().kind == Phase::Kind::Failed, 20000);
}

void InstallRunTest::installsIntoADestination()
{
    auto ins = installer({QStringLiteral("--dest"), m_dest, QStringLiteral("-payload"), m_payload.path});
    QList<double> seen;
    // Records progress at each signal; is_sorted then requires the values never to go down.
    connect(ins.get(), &Installer::progressChanged, this, [&] { seen.append(ins->progress()); });
    runToEnd(*ins);
    QCOMPARE(ins->phase(), Phase::done());
    QCOMPARE(ins->step(), Step::Finish);
    QCOMPARE(ins->progress(), 1.0);
    QCOMPARE(ins->detail(), QString());
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    // File by file: types, modes, contents and link targets match the payload.
    const QString target = m_dest + QStringLiteral("/Demo.app");
    QCOMPARE(manifest(target), manifest(m_payload.path));
    QVERIFY(Seal::verify(target, m_payload.publicKey).ok());
    // The hidden staging folder must be gone after a successful run.
    QVERIFY(!QFileInfo::exists(m_dest + QStringLiteral("/.Demo.installing")));
    QFile entry(m_dir->filePath(QStringLiteral("menu/") + kID + QStringLiteral(".desktop")));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The Exec line quotes the installed program's full path.
    QVERIFY2(text.contains(QStringLiteral("Exec=\"") + target + QStringLiteral("/Contents/MacOS/demo\"")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Name=Demo\n")));
}

void InstallRunTest::replacesTheOldVersion()
{
    auto first = installer({QStringLiteral("--dest"), m_dest, QStringLiteral("-payload"), m_payload.path});
    runToEnd(*first);
    QCOMPARE(first->phase(), Phase::done());
    // A stray file in the installed copy: it must be gone after the second run, which shows the
    // old folder was replaced, not merged.
    tavo::test::writeFile(m_dest + QStringLiteral("/Demo.app/Contents/Resources/left-behind"), "old");

    const QString v2 = m_dir->filePath(QStringLiteral("v2"));
    QDir().mkpath(v2);
    TestBundle next =
        tavo::test::makeBundle(v2, QStringLiteral("Demo.app"), kID, QStringLiteral("/bin/true"), QStringLiteral("3.0"));
    m_payload = next;  // the installer trusts the new key
    auto second = installer({QStringLiteral("--dest"), m_dest, QStringLiteral("-payload"), next.path});
    // The version comes from the payload's Info when the installer is built, before start().
    QCOMPARE(second->version, QStringLiteral("3.0"));
    runToEnd(*second);
    QCOMPARE(second->phase(), Phase::done());
    QCOMPARE(manifest(m_dest + QStringLiteral("/Demo.app")), manifest(next.path));
    QVERIFY(!QFileInfo::exists(m_dest + QStringLiteral("/Demo.app/Contents/Resources/left-behind")));
}

void InstallRunTest::zipPayloadInstalls()
{
    const QString zip = m_dir->filePath(QStringLiteral("Demo.app.zip"));
    QVERIFY(tavo::test::zipFolder(m_dir->filePath(QStringLiteral("src")), QStringLiteral("Demo.app"), zip));
    auto ins = installer({QStringLiteral("--dest"), m_dest, QStringLiteral("-payload"), zip});
    runToEnd(*ins);
    QCOMPARE(ins->phase(), Phase::done());
    QCOMPARE(manifest(m_dest + QStringLiteral("/Demo.app")), manifest(m_payload.path));
}

void InstallRunTest::tamperedPayloadKeepsTheOldVersion()
{
    auto first = installer({QStringLiteral("--dest"), m_dest, QStringLiteral("-payload"), m_payload.path});
    runToEnd(*first);
    const QString before = manifest(m_dest + QStringLiteral("/Demo.app"));
    // Changed after sealing, so the second run must fail its signature check at the Copy step and
    // keep the first copy untouched.
    tavo::test::writeFile(m_payload.path + QStringLiteral("/Contents/Resources/logo.png"), "changed");
    auto second = installer({QStringLiteral("--dest"), m_dest, QStringLiteral("-payload"), m_payload.path});
    runToEnd(*second);
    QCOMPARE(second->phase().kind, Phase::Kind::Failed);
    QVERIFY2(second->phase().message.startsWith(QStringLiteral("应用签名校验没通过，请重新下载安装器。")),
             qPrintable(second->phase().message));
    QCOMPARE(second->step(), Step::Copy);
    QCOMPARE(manifest(m_dest + QStringLiteral("/Demo.app")), before);
    QVERIFY(!QFileInfo::exists(m_dest + QStringLiteral("/.Demo.installing")));
}

using Setup = std::function<QStringList(const QString &dir, const TestBundle &payload)>;
// Registers the std::function type so it can go into a QTest data column.
Q_DECLARE_METATYPE(Setup)

void InstallRunTest::failuresGiveTheirMessages_data()
{
    QTest::addColumn<Setup>("setup");  // returns the arguments
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("destMade");
    // Each row's setup receives the temp folder path and the payload, may damage the payload, and
    // returns the arguments. The message is the expected start of the failure text, and destMade
    // says whether Apps exists afterwards.
    QTest::newRow("missing payload") << Setup([](const QString &dir, const TestBundle &) {
        return QStringList{"--dest", dir + "/Apps", "-payload", dir + "/none.app"};
    }) << QStringLiteral("安装包不完整：找不到应用文件，请重新下载安装器")
                                     << false;
    QTest::newRow("missing runtime library") << Setup([](const QString &dir, const TestBundle &payload) {
        const QString exe = payload.path + "/Contents/MacOS/demo";
        QFile f(exe);
        f.open(QIODevice::ReadOnly);
        QByteArray elf = f.readAll();
        f.close();
        // Both names are nine bytes long, so the executable keeps its size and layout and only the
        // library it asks for changes.
        elf.replace(QByteArray("libc.so.6"), QByteArray("libq.so.6"));
        tavo::test::writeFile(exe, elf);
        return QStringList{"--dest", dir + "/Apps", "-payload", payload.path};
    }) << QStringLiteral("需要 libq.so.6 运行库")
                                             << false;
    QTest::newRow("destination is a file") << Setup([](const QString &dir, const TestBundle &payload) {
        // Apps is a plain file, so the installer cannot make folders under it. The file itself is
        // why destMade is true for this row.
        tavo::test::writeFile(dir + "/Apps", "file");
        return QStringList{"--dest", dir + "/Apps", "-payload", payload.path};
    }) << QStringLiteral("安装时出错：%1/Apps: 路径中有一部分不是文件夹（错误码 20）")
                                           << true;
    QTest::newRow("copy fails") << Setup([](const QString &dir, const TestBundle &payload) {
        ::mkfifo(QFile::encodeName(payload.path + "/Contents/Resources/pipe"), 0644);
        return QStringList{"--dest", dir + "/Apps", "-payload", payload.path};
    }) << QStringLiteral("复制失败：%2/Contents/Resources/pipe: 只能复制文件、文件夹和链接")
                                << true;
    // The zip holds Demo.app's program and property list plus an entry under Other.app, and the
    // run must still fail its signature check.
    QTest::newRow("incomplete zip") << Setup([](const QString &dir, const TestBundle &payload) {
        // A readable program and property list, but under another top-level name.
        QProcess p;
        p.setWorkingDirectory(payload.path + "/..");
        // Needs python3 at this path; without it odd.zip is never written and the row reports a
        // different failure.
        p.start("/usr/bin/python3",
                {"-c",
                 "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n"
                 "z.write('Demo.app/Contents/Info.plist')\nz.write('Demo.app/Contents/MacOS/demo')\n"
                 "z.write('Demo.app/Contents/Info.plist','Other.app/Contents/Info.plist')\nz.close()",
                 dir + "/odd.zip"});
        p.waitForFinished();
        return QStringList{"--dest", dir + "/Apps", "-payload", dir + "/odd.zip"};
    }) << QStringLiteral("应用签名校验没通过")
                                    << true;
}

void InstallRunTest::failuresGiveTheirMessages()
{
    QFETCH(Setup, setup);
    QFETCH(QString, message);
    QFETCH(bool, destMade);
    auto ins = installer(setup(m_dir->path(), m_payload));
    runToEnd(*ins);
    QCOMPARE(ins->phase().kind, Phase::Kind::Failed);
    const QString expected =
        QString(message).replace(QStringLiteral("%1"), m_dir->path()).replace(QStringLiteral("%2"), m_payload.path);
    QVERIFY2(ins->phase().message.startsWith(expected), qPrintable(ins->phase().message + " vs " + expected));
    QCOMPARE(QFileInfo::exists(m_dir->filePath(QStringLiteral("Apps"))), destMade);
}

void InstallRunTest::startOnlyFromReadyOrFailed()
{
    auto ins = installer(
        {QStringLiteral("--dest"), m_dest, QStringLiteral("-payload"), m_dir->filePath(QStringLiteral("none"))});
    runToEnd(*ins);
    QCOMPARE(ins->phase().kind, Phase::Kind::Failed);
    // Detail and progress are set by hand so the retry below can show which of them start()
    // resets.
    ins->setDetail(QStringLiteral("last words"));
    ins->raiseProgress(0.5);
    ins->start();  // retry: progress and step reset at once, the detail stays
    QCOMPARE(ins->phase(), Phase::installing());
    QCOMPARE(ins->progress(), 0.0);
    QCOMPARE(ins->step(), Step::Check);
    QCOMPARE(ins->detail(), QStringLiteral("last words"));
    QSignalSpy phases(ins.get(), &Installer::phaseChanged);
    // While Installing, start() is refused without emitting phaseChanged.
    ins->start();  // refused while running
    QCOMPARE(phases.count(), 0);
    QTRY_COMPARE(ins->phase().kind, Phase::Kind::Failed);

    auto ok = installer({QStringLiteral("--dest"), m_dest, QStringLiteral("-payload"), m_payload.path});
    runToEnd(*ok);
    QCOMPARE(ok->phase(), Phase::done());
    // A run that is Done is not started again.
    ok->start();
    QCOMPARE(ok->phase(), Phase::done());
}

void InstallRunTest::defaultDestinationLeavesTheSystemMenuAlone()
{
    // With a menu folder of its own, a run for the default destination never makes the system's one.
    const QString system = QStringLiteral("/usr/local/share/applications");
    // Records whether the folder existed beforehand, so the test also holds on machines that
    // already have it; it fails only if a run creates it.
    const bool existed = QFileInfo::exists(system);
    // No --dest, so the default destination is chosen; the missing payload makes the run fail
    // early.
    auto ins = installer({QStringLiteral("-payload"), m_dir->filePath(QStringLiteral("none.app"))});
    QVERIFY(ins->isDefaultDest);
    runToEnd(*ins);
    QCOMPARE(ins->phase().kind, Phase::Kind::Failed);
    QCOMPARE(QFileInfo::exists(system), existed);
}

void InstallRunTest::runningCopyStopsPolitely()
{
    const QString apps = m_dir->filePath(QStringLiteral("running"));
    QDir().mkpath(apps);
    TestBundle app = tavo::test::makeBundle(apps, QStringLiteral("Demo.app"), kID, QStringLiteral(FAKE_APP));
    QProcess child;
    child.start(app.path + QStringLiteral("/Contents/MacOS/demo"), {});
    QVERIFY(child.waitForStarted());
    // Polled, because the child may not be found right after it starts.
    QTRY_COMPARE(RunningCopy::find(kID).size(), 1);
    // A helper inside the bundle is not the application.
    QVERIFY(RunningCopy::bundleIDOf(app.path + QStringLiteral("/Contents/Resources/bin/tool")).isEmpty());
    QVERIFY(RunningCopy::find(QStringLiteral("com.example.other")).isEmpty());

    InstallSettings s;
    s.brand =
        Branding::fromInfo(tavo::test::installerInfo(QStringLiteral("Demo.app"), QStringLiteral("Demo"), kID, {}));
    RecordingSink sink;
    QElapsedTimer clock;
    clock.start();
    InstallRun(s, sink).quitRunning();
    QVERIFY(clock.elapsed() < 4000);  // well before the forced end
    QVERIFY(child.waitForFinished(5000));
    // The child ends from the polite quit. The test reads the exit code of a crash exit as the
    // signal number.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(child.exitCode(), SIGTERM);
    // Exactly one detail: the quit is announced once, under the brand's name.
    QCOMPARE(sink.details, QStringList{QStringLiteral("正在退出 Demo")});

    RecordingSink idle;
    InstallRun(s, idle).quitRunning();
    // With no copy running, quitRunning reports nothing.
    QVERIFY(idle.details.isEmpty());  // nothing running: the detail stays
}

bool InstallRunTest::startStubbornCopy(QProcess &child)
{
    const QString apps = m_dir->filePath(QStringLiteral("running"));
    QDir().mkpath(apps);
    TestBundle app = tavo::test::makeBundle(apps, QStringLiteral("Demo.app"), kID, QStringLiteral(FAKE_APP));
    child.start(app.path + QStringLiteral("/Contents/MacOS/demo"), {QStringLiteral("stubborn")});
    // Waits for the child's "ready" line, so the installer is not asked to quit it while it is
    // still starting.
    if (!child.waitForStarted() || !child.waitForReadyRead(5000) || child.readAllStandardOutput() != "ready\n")
        return false;
    // qWaitFor polls for up to its default 5 s until exactly one copy is found.
    return QTest::qWaitFor([] { return RunningCopy::find(kID).size() == 1; });
}

void InstallRunTest::runningCopyIsForced()
{
    QProcess child;
    QVERIFY(startStubbornCopy(child));
    InstallSettings s;
    s.brand =
        Branding::fromInfo(tavo::test::installerInfo(QStringLiteral("Demo.app"), QStringLiteral("Demo"), kID, {}));
    s.pauseScale = 0.1;  // fifty checks 10 ms apart
    RecordingSink sink;
    InstallRun(s, sink).quitRunning();
    QVERIFY(child.waitForFinished(5000));
    // The child ignores the polite quit, so it only ends once the run sends SIGKILL.
    QCOMPARE(child.exitCode(), SIGKILL);
}

void InstallRunTest::aStopMidCopyLeavesTheOldCopy_data()
{
    QTest::addColumn<bool>("zip");
    QTest::newRow("folder") << false;
    QTest::newRow("zip") << true;
}

// A stop while the new copy is put together: the staging folder goes, the old copy stays as it was, and nothing
// new is installed under the program's name.
void InstallRunTest::aStopMidCopyLeavesTheOldCopy()
{
    QFETCH(bool, zip);
    auto first = installer({QStringLiteral("--dest"), m_dest, QStringLiteral("-payload"), m_payload.path});
    runToEnd(*first);
    QCOMPARE(first->phase(), Phase::done());
    const QString target = m_dest + QStringLiteral("/Demo.app");
    const QString before = manifest(target);

    const QString v2 = m_dir->filePath(QStringLiteral("v2"));
    QDir().mkpath(v2);
    // The many-file bundle keeps the copy going long enough for StoppingSink to stop it partway.
    const TestBundle next = manyFiles(v2, kID);
    InstallSettings s;
    s.brand = Branding::fromInfo(
        tavo::test::installerInfo(QStringLiteral("Demo.app"), QStringLiteral("Demo"), kID, next.publicKey));
    s.destDir = m_dest;
    s.isDefaultDest = false;
    s.payload = next.path;
    if (zip) {
        s.payload = m_dir->filePath(QStringLiteral("Demo.app.zip"));
        QVERIFY(tavo::test::zipFolder(v2, QStringLiteral("Demo.app"), s.payload));
    }
    s.publicKey = next.publicKey;
    s.pauseScale = 0;
    s.desktopFolder = m_dir->filePath(QStringLiteral("menu"));
    RunStop stop;
    // stagingFolder() is derived from the settings, so the sink watches the same folder the run
    // fills.
    StoppingSink sink(stop, s.stagingFolder());
    // A stopped run ends by throwing InstallError instead of returning.
    QVERIFY_THROWS_EXCEPTION(InstallError, InstallRun(s, sink, &stop).run());
    QVERIFY(stop.requested());
    QCOMPARE(sink.steps.constLast(), Step::Copy);
    QVERIFY(!QFileInfo::exists(s.stagingFolder()));
    QCOMPARE(manifest(target), before);
    // Only Demo.app remains in the destination: no staging folder and no other leftover.
    QCOMPARE(QDir(m_dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Demo.app")});
}

// A stop while an old copy that ignores the polite quit is waited for forces nothing.
void InstallRunTest::aStopForcesNothingToQuit()
{
    QProcess child;
    QVERIFY(startStubbornCopy(child));
    InstallSettings s;
    s.brand =
        Branding::fromInfo(tavo::test::installerInfo(QStringLiteral("Demo.app"), QStringLiteral("Demo"), kID, {}));
    RunStop stop;
    // The stop is requested before quitRunning, so the call throws without forcing anything. The
    // child must still be alive after 300 ms, and the test kills it itself.
    stop.request();
    RecordingSink sink;
    QVERIFY_THROWS_EXCEPTION(InstallError, InstallRun(s, sink, &stop).quitRunning());
    QVERIFY(!child.waitForFinished(300));
    child.kill();
    QVERIFY(child.waitForFinished(5000));
}

// The window closes mid-copy: once abandon() returns, nothing half made stays in the destination, and what is
// installed under the program's name is a whole copy, the old one, or the new one when the stop came after it
// had taken the old one's place.
void InstallRunTest::abandonWaitsForTheHalfCopyToGo()
{
    auto first = installer({QStringLiteral("--dest"), m_dest, QStringLiteral("-payload"), m_payload.path});
    runToEnd(*first);
    const QString target = m_dest + QStringLiteral("/Demo.app");
    const QString before = manifest(target);
    const QString v2 = m_dir->filePath(QStringLiteral("v2"));
    QDir().mkpath(v2);
    m_payload = manyFiles(v2, kID);
    auto second = installer({QStringLiteral("--dest"), m_dest, QStringLiteral("-payload"), m_payload.path});
    // What the destination holds the moment abandon() returns, as the program ends right after it.
    std::optional<QStringList> left;
    QString after;
    // Fires on the first copy detail. The left guard makes it act once, even though details keep
    // coming.
    connect(second.get(), &Installer::detailChanged, this, [&] {
        if (!left && second->detail().startsWith(QStringLiteral("正在复制"))) {
            // abandon() runs inside the signal. The snapshots taken just after it show what the
            // destination holds at the moment it returns.
            second->abandon();
            left = QDir(m_dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            after = manifest(target);
        }
    });
    second->start();
    QTRY_VERIFY_WITH_TIMEOUT(left.has_value(), 20000);
    QCOMPARE(*left, QStringList{QStringLiteral("Demo.app")});
    // Either whole copy is accepted, depending on whether the swap had already happened when the
    // stop came.
    QVERIFY(after == before || after == manifest(m_payload.path));
    // The run still has to leave Installing within 20 s after being abandoned.
    QTRY_VERIFY_WITH_TIMEOUT(second->phase().kind != Phase::Kind::Installing, 20000);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(InstallRunTest)
#include "install_run_test.moc"
