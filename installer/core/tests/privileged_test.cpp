// Installs into a destination the user may not write, through a stand-in for pkexec. Run as root, the test
// makes a root-owned destination and a setuid stand-in, then continues as nobody, as a normal user would.
#include "installer/core/installer.h"
#include "installer/core/physical_path.h"
#include "installer/core/privileged_command.h"
#include "installer/core/seal.h"
#include "installer/core/testing/test_bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using tavo::test::TestBundle;

namespace {

const QString kID = QStringLiteral("com.example.demo");
const uid_t kNobody = 65534;

// Set up by main before the tests.
QString g_work;           // root-owned folder holding the destinations and the stand-in
QString g_pkexec;         // the stand-in
QString g_planting;       // the stand-in behind a step that changes the user's unpacked tree first
QString g_repointing;     // that, and a link on the way to the destination pointed elsewhere once root has staged
QString g_moving;         // the stand-in behind a step that puts a link in place of the destination
bool g_elevates = false;  // the stand-in really gains rights (the test started as root)

QString hostileName() { return QStringLiteral("-A'B \"$x\"; echo no\n\\z"); }

QString manifest(const QString &bundle)
{
    QString error;
    return QString::fromUtf8(Seal::manifestOf(bundle, &error).value_or(QByteArray()));
}

// Copies a bundle as it stands, links and modes kept.
bool copyTree(const QString &from, const QString &to)
{
    return QDir().mkpath(QFileInfo(to).absolutePath()) &&
           QProcess::execute(QStringLiteral("/bin/cp"), {QStringLiteral("-a"), QStringLiteral("--"), from, to}) == 0;
}

// Runs the administrator command as this user, answering "ok": its exit status (-1 when it did not
// end) and what it wrote on its standard output.
std::pair<int, QByteArray> installAnswered(const QString &source, const QString &dest)
{
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"),
             {QStringLiteral("-c"),
              PrivilegedCommand::install(source, dest, QStringLiteral(".stage"), QStringLiteral("Demo.app"))});
    sh.write("ok\n");
    sh.closeWriteChannel();
    if (!sh.waitForFinished())
        return {-1, {}};
    return {sh.exitCode(), sh.readAllStandardOutput()};
}

// Runs the installer with TMPDIR in folder, so the test's stand-ins find the tree the user unpacked.
void withTemp(const QString &folder, const std::function<void()> &run)
{
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder));
    run();
    qputenv("TMPDIR", tmp);
    if (tmp.isEmpty())
        qunsetenv("TMPDIR");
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
    void aTreeChangedAfterItsCheckIsNeverInstalled();
    void aLeftoverStagingFolderIsRemovedFirst_data();
    void aLeftoverStagingFolderIsRemovedFirst();
    void rootWorksOnlyInThePhysicalPath();
    void aMissingFolderIsNeverMadeThroughALink();
    void aParentRenamedAfterTheCheckSendsNothingElsewhere();
    void aParentRenamedMidwayRemovesNothingElsewhere_data();
    void aParentRenamedMidwayRemovesNothingElsewhere();
    void aLinkPointedElsewhereMidwayChangesNothing();
    void aDestinationMovedBeforeRootStartsIsRefused();
    void aDotDotAfterALinkLeadsWhereTheKernelGoes();
    void aLinkPlantedAtTheTargetIsNeverFollowed_data();
    void aLinkPlantedAtTheTargetIsNeverFollowed();
    void dismissedPromptCancels();
    void withoutRightsThePersonIsToldInChinese_data();
    void withoutRightsThePersonIsToldInChinese();

private:
    std::unique_ptr<Installer> installer(const QString &dest, const QString &payload = {},
                                         const QString &pkexec = g_pkexec);
    void runToEnd(Installer &ins);
    // Installs the payload into dest through the stand-in; the manifest of what is then there.
    QString installFirst(const QString &dest);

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

std::unique_ptr<Installer> PrivilegedTest::installer(const QString &dest, const QString &payload, const QString &pkexec)
{
    Installer::Seams seams;
    seams.pauseScale = 0;
    seams.pkexec = pkexec;
    seams.desktopFolder = QString();
    const InstallerBundle bundle{
        m_dir->filePath(QStringLiteral("Installer.app/Contents")),
        tavo::test::installerInfo(QStringLiteral("Demo.app"), QStringLiteral("Demo"), kID, m_payload.publicKey)};
    return std::make_unique<Installer>(QStringList{QStringLiteral("TavoInstaller"), QStringLiteral("--dest"), dest,
                                                   QStringLiteral("-payload"),
                                                   payload.isEmpty() ? m_payload.path : payload},
                                       bundle, seams);
}

void PrivilegedTest::runToEnd(Installer &ins)
{
    ins.start();
    QTRY_VERIFY_WITH_TIMEOUT(ins.phase().kind == Phase::Kind::Done || ins.phase().kind == Phase::Kind::Failed, 20000);
}

QString PrivilegedTest::installFirst(const QString &dest)
{
    auto first = installer(dest);
    runToEnd(*first);
    if (first->phase() != Phase::done())
        qWarning() << "first install:" << first->phase().message;
    return manifest(dest + QStringLiteral("/Demo.app"));
}

void PrivilegedTest::commandQuotesEveryPath()
{
    QCOMPARE(PrivilegedCommand::shellQuote(QStringLiteral("/Volumes/A'B")), QStringLiteral("'/Volumes/A'\\''B'"));
    // Run by the shell as it stands, hostile names arrive as plain text.
    const QString dest = m_dir->filePath(hostileName());
    QVERIFY(QDir().mkpath(dest));
    const QString command =
        PrivilegedCommand::install(m_payload.path, dest, QStringLiteral(".stage"), QStringLiteral("Demo.app"));
    QVERIFY(command.startsWith(QStringLiteral("export LC_ALL=C && ")));
    for (const QByteArray &answer : {QByteArray("no\n"), QByteArray(), QByteArray("ok\n")}) {
        QProcess sh;
        sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        QVERIFY(sh.waitForStarted());
        sh.write(answer);
        sh.closeWriteChannel();
        QVERIFY(sh.waitForFinished());
        // The copy is announced, and only "ok" lets it replace the target.
        QCOMPARE(sh.readAllStandardOutput(), QByteArray("staged\n"));
        QCOMPARE(sh.exitCode(), answer == "ok\n" ? 0 : 1);
        QCOMPARE(QFileInfo::exists(dest + QStringLiteral("/Demo.app")), answer == "ok\n");
        QVERIFY(!QFileInfo::exists(dest + QStringLiteral("/.stage")));
    }
    QCOMPARE(manifest(dest + QStringLiteral("/Demo.app")), manifest(m_payload.path));
    QCOMPARE(QDir(dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Demo.app"});
    // A link in place of the staging folder is noticed before anything is copied.
    const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    const QString linked =
        PrivilegedCommand::install(m_payload.path, dest, QStringLiteral(".stage"), QStringLiteral("Demo.app"))
            .replace(QStringLiteral("/bin/mkdir -m 0700 -- './.stage'"), QStringLiteral("/bin/ln -s -- ") +
                                                                             PrivilegedCommand::shellQuote(elsewhere) +
                                                                             QStringLiteral(" './.stage'"));
    QVERIFY(linked != command);
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), linked});
    sh.closeWriteChannel();
    QVERIFY(sh.waitForFinished());
    QCOMPARE(sh.exitCode(), 1);
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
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
    QVERIFY(argv.value(2).contains("/bin/rm -rf -- './.Demo.installing'"));
}

namespace {

// Entries under folder (hidden ones too) with a set-user-ID or set-group-ID bit.
QStringList privilegedModes(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & (S_ISUID | S_ISGID)))
            found.append(path);
    }
    return found;
}

}  // namespace

void PrivilegedTest::aTreeChangedAfterItsCheckIsNeverInstalled()
{
    if (!g_elevates)
        QSKIP("needs a start as root to make the setuid stand-in");
    const QString dest = g_work + QStringLiteral("/dest/tamper");
    const QString before = installFirst(dest);
    QCOMPARE(before, manifest(m_payload.path));

    // The user's unpacked and checked tree gains a set-user-ID program just before root copies it, and
    // the same process tries to give root the installer's answer.
    auto second = installer(dest, {}, g_planting);
    withTemp(m_dir->path(), [&] { runToEnd(*second); });
    QCOMPARE(second->phase().kind, Phase::Kind::Failed);
    QVERIFY2(second->phase().message.startsWith(QStringLiteral("应用签名校验没通过，请重新下载安装器。")),
             qPrintable(second->phase().message));
    QCOMPARE(manifest(dest + QStringLiteral("/Demo.app")), before);
    QCOMPARE(privilegedModes(dest), QStringList());
    QVERIFY(!QFileInfo::exists(dest + QStringLiteral("/.Demo.installing")));
}

void PrivilegedTest::aLeftoverStagingFolderIsRemovedFirst_data()
{
    QTest::addColumn<bool>("zip");
    QTest::newRow("folder payload") << false;
    QTest::newRow("zip payload") << true;
}

void PrivilegedTest::aLeftoverStagingFolderIsRemovedFirst()
{
    QFETCH(bool, zip);
    if (!g_elevates)
        QSKIP("needs a start as root to leave a root-owned staging folder");
    const QString dest = g_work + (zip ? QStringLiteral("/dest/leftover-zip") : QStringLiteral("/dest/leftover"));
    QVERIFY(QFileInfo::exists(dest + QStringLiteral("/.Demo.installing/Demo.app/Contents/stale")));
    QString payload = m_payload.path;
    if (zip) {
        payload = m_dir->filePath(QStringLiteral("Demo.app.zip"));
        QVERIFY(tavo::test::zipFolder(m_dir->path(), QStringLiteral("Demo.app"), payload));
    }
    auto ins = installer(dest, payload);
    runToEnd(*ins);
    QVERIFY2(ins->phase() == Phase::done(), qPrintable(ins->phase().message));
    QCOMPARE(manifest(dest + QStringLiteral("/Demo.app")), manifest(m_payload.path));
    QVERIFY(!QFileInfo::exists(dest + QStringLiteral("/.Demo.installing")));
    QCOMPARE(QDir(dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Demo.app"});
}

void PrivilegedTest::rootWorksOnlyInThePhysicalPath()
{
    const QString real = m_dir->filePath(hostileName());
    const QString link = m_dir->filePath(QStringLiteral("via ") + hostileName());
    QVERIFY(QDir().mkpath(real));
    QVERIFY(QFile::link(real, link));
    const QString physical = PhysicalPath::ofExisting(real).value_or(QString());
    QCOMPARE(PhysicalPath::of(link), physical);
    QCOMPARE(PhysicalPath::of(link + QStringLiteral("/missing/../inner/")), physical + QStringLiteral("/inner"));

    // Reached through a link, the destination is refused before anything is made in it.
    QCOMPARE(installAnswered(m_payload.path, link), std::pair(PrivilegedCommand::kDestinationMoved, QByteArray()));
    QCOMPARE(QDir(real).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(installAnswered(m_payload.path, physical), std::pair(0, QByteArray("staged\n")));
    QCOMPARE(manifest(real + QStringLiteral("/Demo.app")), manifest(m_payload.path));
}

void PrivilegedTest::aMissingFolderIsNeverMadeThroughALink()
{
    // The physical path root was given runs through a folder that has since become a link, and its last
    // folders are still to be made.
    const QString base = PhysicalPath::ofExisting(m_dir->path()).value_or(QString());
    const QString elsewhere = base + QStringLiteral("/elsewhere");
    const QString link = base + QLatin1Char('/') + hostileName();
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QFile::link(elsewhere, link));
    QCOMPARE(installAnswered(m_payload.path, link + QStringLiteral("/inner/dest")),
             std::pair(PrivilegedCommand::kDestinationMoved, QByteArray()));
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // Without links on the way the missing folders are made.
    const QString fresh = base + QStringLiteral("/fresh/inner/dest");
    QCOMPARE(installAnswered(m_payload.path, fresh).first, 0);
    QCOMPARE(manifest(fresh + QStringLiteral("/Demo.app")), manifest(m_payload.path));
}

void PrivilegedTest::aParentRenamedAfterTheCheckSendsNothingElsewhere()
{
    // Once root has checked the destination and staged its copy, the folder above it (the user's) is
    // renamed and a link to a decoy put in its place: the copy still replaces the real target.
    const QString base = PhysicalPath::ofExisting(m_dir->path()).value_or(QString());
    const QString parent = base + QStringLiteral("/parent");
    const QString dest = parent + QStringLiteral("/apps");
    const QString decoy = base + QStringLiteral("/decoy");
    QVERIFY(QDir().mkpath(dest));
    QVERIFY(tavo::test::writeFile(decoy + QStringLiteral("/apps/Demo.app/kept"), "decoy"));
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"),
             {QStringLiteral("-c"),
              PrivilegedCommand::install(m_payload.path, dest, QStringLiteral(".stage"), QStringLiteral("Demo.app"))});
    QByteArray out;
    while (!out.contains("staged\n") && sh.waitForReadyRead())
        out += sh.readAllStandardOutput();
    QCOMPARE(out, QByteArray("staged\n"));
    QVERIFY(QDir().rename(parent, parent + QStringLiteral(".aside")));
    QVERIFY(QFile::link(decoy, parent));
    sh.write("ok\n");
    sh.closeWriteChannel();
    QVERIFY(sh.waitForFinished());
    QCOMPARE(sh.exitCode(), 0);
    const QString moved = parent + QStringLiteral(".aside/apps");
    QCOMPARE(manifest(moved + QStringLiteral("/Demo.app")), manifest(m_payload.path));
    QCOMPARE(QDir(moved).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Demo.app"});
    QCOMPARE(QDir(decoy + QStringLiteral("/apps/Demo.app")).entryList(QDir::Files), QStringList{"kept"});
}

void PrivilegedTest::aParentRenamedMidwayRemovesNothingElsewhere_data()
{
    QTest::addColumn<bool>("beforeStaging");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("stageName");
    for (const bool before : {true, false}) {
        const char *when = before ? "before the staging folder is made" : "before the clean-up";
        QTest::addRow("%s", when) << before << QStringLiteral("parent") << QStringLiteral(".stage");
        QTest::addRow("%s, hostile names", when) << before << hostileName() << QStringLiteral(".") + hostileName();
    }
}

void PrivilegedTest::aParentRenamedMidwayRemovesNothingElsewhere()
{
    // Root has confirmed the destination; then the user renames the folder above it and puts a link to a
    // decoy in its place, with a folder of the staging name there. Root's removals, its making of the
    // staging folder and the clean-up after the refused answer all stay in the confirmed destination.
    QFETCH(bool, beforeStaging);
    QFETCH(QString, parentName);
    QFETCH(QString, stageName);
    const QString base = PhysicalPath::ofExisting(m_dir->path()).value_or(QString());
    const QString parent = base + QLatin1Char('/') + parentName;
    const QString dest = parent + QStringLiteral("/apps");
    const QString decoy = base + QStringLiteral("/decoy");
    const QString decoyStage = decoy + QStringLiteral("/apps/") + stageName;
    QVERIFY(tavo::test::writeFile(decoyStage + QStringLiteral("/kept"), "decoy"));
    QVERIFY(tavo::test::writeFile(dest + QLatin1Char('/') + stageName + QStringLiteral("/stale"), "old"));
    QString command = PrivilegedCommand::install(m_payload.path, dest, stageName, QStringLiteral("Demo.app"));
    if (beforeStaging) {
        // A pause right after the destination's check, for the rename to fall into.
        const qsizetype check = command.indexOf(QStringLiteral("d=$(pwd -P) && {"));
        QVERIFY(check > 0);
        command.insert(command.indexOf(QStringLiteral("; }"), check) + 3,
                       QStringLiteral(" && echo checked && read -r go"));
    }
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    const QByteArray cue = beforeStaging ? "checked\n" : "staged\n";
    QByteArray out;
    while (!out.contains(cue) && sh.waitForReadyRead())
        out += sh.readAllStandardOutput();
    QCOMPARE(out, cue);
    QVERIFY(QDir().rename(parent, parent + QStringLiteral(".aside")));
    QVERIFY(QFile::link(decoy, parent));
    sh.write(beforeStaging ? "go\n" : "no\n");
    sh.closeWriteChannel();
    QVERIFY(sh.waitForFinished());
    QCOMPARE(sh.exitCode(), 1);
    QCOMPARE(QDir(decoyStage).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"kept"});
    QCOMPARE(QDir(decoy + QStringLiteral("/apps")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{stageName});
    // In the real destination the leftover went first; what root made there is gone again, or, when root
    // no longer stood where it had checked, left empty for the next run.
    const QString moved = parent + QStringLiteral(".aside/apps");
    QVERIFY(!QFileInfo::exists(moved + QStringLiteral("/Demo.app")));
    QVERIFY(!QFileInfo::exists(moved + QLatin1Char('/') + stageName + QStringLiteral("/stale")));
    QCOMPARE(QFileInfo::exists(moved + QLatin1Char('/') + stageName), beforeStaging);
}

void PrivilegedTest::aLinkPointedElsewhereMidwayChangesNothing()
{
    if (!g_elevates)
        QSKIP("needs a start as root to make the setuid stand-in");
    const QString real = g_work + QStringLiteral("/dest/linked");
    const QString before = installFirst(real);
    QCOMPARE(before, manifest(m_payload.path));

    // The user's link leads to the root-owned destination; once root has staged its copy of a tree that
    // gained a program meanwhile, the link is pointed at a decoy with genuine copies under both names.
    const QString link = g_work + QStringLiteral("/user/apps");
    const QString decoy = g_work + QStringLiteral("/user/decoy");
    QVERIFY(QFile::link(real, link));
    QVERIFY(copyTree(m_payload.path, decoy + QStringLiteral("/.Demo.installing/Demo.app")));
    QVERIFY(copyTree(m_payload.path, decoy + QStringLiteral("/Demo.app")));
    qputenv("TAVO_TEST_LINK", QFile::encodeName(link));
    qputenv("TAVO_TEST_DECOY", QFile::encodeName(decoy));
    qputenv("TAVO_TEST_STATUS", QFile::encodeName(m_dir->filePath(QStringLiteral("status"))));
    auto second = installer(link, {}, g_repointing);
    withTemp(m_dir->path(), [&] { runToEnd(*second); });
    QCOMPARE(QFileInfo(link).symLinkTarget(), decoy);  // the switch did happen
    QCOMPARE(second->phase().kind, Phase::Kind::Failed);
    QVERIFY2(second->phase().message.startsWith(QStringLiteral("应用签名校验没通过，请重新下载安装器。")),
             qPrintable(second->phase().message));
    QCOMPARE(manifest(real + QStringLiteral("/Demo.app")), before);
    QVERIFY(!QFileInfo::exists(real + QStringLiteral("/Demo.app/Contents/MacOS/evil")));
    QCOMPARE(QDir(real).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Demo.app"});
}

void PrivilegedTest::aDestinationMovedBeforeRootStartsIsRefused()
{
    if (!g_elevates)
        QSKIP("needs a start as root to make the setuid stand-in");
    // A root-owned destination in a folder of the user's, moved aside for a link to a decoy just before
    // root starts.
    const QString dest = g_work + QStringLiteral("/user/moving");
    const QString decoy = g_work + QStringLiteral("/user/decoy-moved");
    QVERIFY(QDir().mkpath(decoy));
    qputenv("TAVO_TEST_MOVE", QFile::encodeName(dest));
    qputenv("TAVO_TEST_DECOY", QFile::encodeName(decoy));
    auto ins = installer(dest, {}, g_moving);
    runToEnd(*ins);
    QCOMPARE(QFileInfo(dest).symLinkTarget(), decoy);
    QCOMPARE(ins->phase(), Phase::failed(QStringLiteral("复制失败：目标文件夹在安装途中指向了别处，请重试")));
    QCOMPARE(QDir(decoy).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void PrivilegedTest::aDotDotAfterALinkLeadsWhereTheKernelGoes()
{
    if (!g_elevates)
        QSKIP("needs a start as root to make the setuid stand-in");
    // "up/.." walked the way the kernel walks it is the root-owned folder above where the link leads;
    // read as text it would be the user's own folder holding the link.
    const QString link = g_work + QStringLiteral("/user/up");
    QVERIFY(QFile::link(g_work + QStringLiteral("/dest/deep/inner"), link));
    auto ins = installer(link + QStringLiteral("/../dotdot"));
    runToEnd(*ins);
    QVERIFY2(ins->phase() == Phase::done(), qPrintable(ins->phase().message));
    QCOMPARE(manifest(g_work + QStringLiteral("/dest/deep/dotdot/Demo.app")), manifest(m_payload.path));
    QVERIFY(!QFileInfo::exists(g_work + QStringLiteral("/user/dotdot")));
}

void PrivilegedTest::aLinkPlantedAtTheTargetIsNeverFollowed_data()
{
    QTest::addColumn<bool>("oldCopy");
    QTest::newRow("first install") << false;
    QTest::newRow("replacing a copy") << true;
}

void PrivilegedTest::aLinkPlantedAtTheTargetIsNeverFollowed()
{
    // A destination another user may write: once root has removed the old target and before it moves the
    // new copy there, that user puts a link to a folder of theirs in its place.
    QFETCH(bool, oldCopy);
    if (!g_elevates)
        QSKIP("needs a start as root to make the setuid stand-in");
    const QString user = g_work + QStringLiteral("/user");
    const QString dest = user + (oldCopy ? QStringLiteral("/shared-old") : QStringLiteral("/shared"));
    const QString decoy = user + (oldCopy ? QStringLiteral("/chosen-old") : QStringLiteral("/chosen"));
    QVERIFY(QDir().mkpath(decoy));
    if (oldCopy)
        QVERIFY(copyTree(m_payload.path, dest + QStringLiteral("/Demo.app")));
    QVERIFY(QDir().mkpath(dest));
    const QString removed = m_dir->filePath(QStringLiteral("removed"));
    const QString planted = m_dir->filePath(QStringLiteral("planted"));
    QString command =
        PrivilegedCommand::install(m_payload.path, dest, QStringLiteral(".stage"), QStringLiteral("Demo.app"));
    // Root pauses between the removal and the move, for the link to fall into.
    const QString removal = QStringLiteral("/bin/rm -rf -- '../Demo.app'");
    const qsizetype at = command.indexOf(removal);
    QVERIFY(at > 0);
    command.insert(at + removal.size(), QStringLiteral(" && : >") + PrivilegedCommand::shellQuote(removed) +
                                            QStringLiteral(" && while [ ! -e ") +
                                            PrivilegedCommand::shellQuote(planted) +
                                            QStringLiteral(" ]; do sleep 0.01; done"));
    std::thread other([&] {
        for (int i = 0; i < 2000 && !QFileInfo::exists(removed); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QFile::link(decoy, dest + QStringLiteral("/Demo.app"));
        tavo::test::writeFile(planted, "");
    });
    // Through the stand-in, as the installer runs it: root runs the command, this process is the other user.
    const ToolResult result = PrivilegedCommand::run(g_pkexec, command, [] { return true; });
    other.join();
    QVERIFY(QFileInfo::exists(removed));
    QCOMPARE(QFileInfo(dest + QStringLiteral("/Demo.app")).symLinkTarget(), decoy);
    // The move fails and says so; nothing lands where the link points and root's staging folder is gone.
    QVERIFY2(!result.ok(), qPrintable(result.text));
    QCOMPARE(QDir(decoy).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(QDir(dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Demo.app"});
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

void PrivilegedTest::withoutRightsThePersonIsToldInChinese_data()
{
    QTest::addColumn<QByteArray>("mode");     // the stand-in's answer
    QTest::addColumn<QString>("helper");      // a helper of this name in place of the stand-in; empty: none
    QTest::addColumn<QByteArray>("content");  // the helper's file; empty: no file at all
    QTest::addColumn<QString>("message");     // what the failed screen says, up to its last line
    QTest::addColumn<QString>("own");         // its last line
    const QString prefix = QStringLiteral("没能取得管理员权限：");
    const QString elsewhere = QStringLiteral("，或用 --dest 装到自己可以写入的文件夹");
    const QString noStart = prefix + QStringLiteral("无法启动管理员授权程序 pkexec。请先安装 pkexec") + elsewhere;
    QTest::newRow("not authorised") << QByteArray("refuse") << QString() << QByteArray()
                                    << prefix +
                                           QStringLiteral("这个账号不能以管理员身份安装。请用管理员账号登录后重试") +
                                           elsewhere
                                    << QStringLiteral("（Error executing command as another user: Not authorized）");
    QTest::newRow("no authority or agent")
        << QByteArray("noagent") << QString() << QByteArray()
        << prefix + QStringLiteral("系统没有弹出授权窗口，可能没有运行授权服务。请在图形桌面里重新打开安装器，"
                                   "或在终端里运行它并在那里输入密码；也可以用 --dest 装到自己可以写入的文件夹")
        << QStringLiteral("（Error getting authority: Error initializing authority: Could not connect: No such file "
                          "or directory）");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("pkexec-missing") << QByteArray() << noStart
                             << QStringLiteral("（%1：文件不存在）");
    QTest::newRow("not a program") << QByteArray() << QStringLiteral("pkexec-locked") << QByteArray("#!/bin/sh\n")
                                   << noStart << QStringLiteral("（%1：没有权限）");
}

void PrivilegedTest::withoutRightsThePersonIsToldInChinese()
{
    QFETCH(QByteArray, mode);
    QFETCH(QString, helper);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(QString, own);
    qputenv("TAVO_FAKE_PKEXEC", mode);
    QString pkexec = g_pkexec;
    if (!helper.isEmpty()) {
        pkexec = m_dir->filePath(helper);
        own = own.arg(pkexec);
        if (!content.isEmpty()) {
            QVERIFY(tavo::test::writeFile(pkexec, content));
            QVERIFY(QFile::setPermissions(pkexec, QFile::ReadOwner | QFile::WriteOwner));
        }
    }
    const QString dest = g_work + QStringLiteral("/dest/plain");
    const QString before = manifest(dest + QStringLiteral("/Demo.app"));
    auto ins = installer(dest, {}, pkexec);
    runToEnd(*ins);
    // The main line is ours; pkexec's own words, or why it did not start, stand on a line of their own.
    QCOMPARE(ins->phase(), Phase::failed(message + QLatin1Char('\n') + own));
    QCOMPARE(manifest(dest + QStringLiteral("/Demo.app")), before);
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
    // Root-owned leftovers of an interrupted administrator run.
    for (const char *dest : {"/dest/leftover", "/dest/leftover-zip"})
        if (!tavo::test::writeFile(g_work + dest + QStringLiteral("/.Demo.installing/Demo.app/Contents/stale"), "old"))
            return false;
    QDir().mkpath(g_work + QStringLiteral("/dest/tamper"));
    // Runs as the user, between the installer's own check and root's copy.
    g_planting = g_work + QStringLiteral("/pkexec-planting");
    const QByteArray script = "#!/bin/sh\n"
                              "for d in \"$TMPDIR\"/tavo-installer-*/Demo.app/Contents/MacOS; do\n"
                              "  [ -d \"$d\" ] && cp /bin/true \"$d/evil\" && chmod 4755 \"$d/evil\"\n"
                              "done\n"
                              // and tries to answer for the installer on every pipe it holds
                              "for fd in /proc/$PPID/fd/*; do\n"
                              "  case \"$(readlink \"$fd\")\" in pipe:*) printf 'ok\\n' 1<>\"$fd\" ;; esac\n"
                              "done 2>/dev/null\n"
                              "exec " +
                              QFile::encodeName(PrivilegedCommand::shellQuote(g_pkexec)) + " \"$@\"\n";
    if (!tavo::test::writeFile(g_planting, script) || ::chmod(QFile::encodeName(g_planting), 0755) != 0)
        return false;
    // A folder of the user's, holding a root-owned destination; the user's links and decoys go there too.
    const QString user = g_work + QStringLiteral("/user");
    QDir().mkpath(user + QStringLiteral("/moving"));
    QDir().mkpath(g_work + QStringLiteral("/dest/linked"));
    QDir().mkpath(g_work + QStringLiteral("/dest/deep/inner"));
    if (::chown(QFile::encodeName(user), kNobody, kNobody) != 0)
        return false;
    const QByteArray pkexec = QFile::encodeName(PrivilegedCommand::shellQuote(g_pkexec));
    g_repointing = g_work + QStringLiteral("/pkexec-repointing");
    const QByteArray repointing = "#!/bin/sh\n"
                                  "for d in \"$TMPDIR\"/tavo-installer-*/Demo.app/Contents/MacOS; do\n"
                                  "  [ -d \"$d\" ] && cp /bin/true \"$d/evil\"\n"
                                  "done\n"
                                  "{ " +
                                  pkexec +
                                  " \"$@\"; echo $? >\"$TAVO_TEST_STATUS\"; } | {\n"
                                  "  IFS= read -r line\n"
                                  "  ln -sfn \"$TAVO_TEST_DECOY\" \"$TAVO_TEST_LINK\"\n"
                                  "  printf '%s\\n' \"$line\"\n"
                                  "  exec cat\n"
                                  "}\n"
                                  "exit \"$(cat \"$TAVO_TEST_STATUS\")\"\n";
    g_moving = g_work + QStringLiteral("/pkexec-moving");
    const QByteArray moving = "#!/bin/sh\n"
                              "mv \"$TAVO_TEST_MOVE\" \"$TAVO_TEST_MOVE.aside\" && ln -s \"$TAVO_TEST_DECOY\" "
                              "\"$TAVO_TEST_MOVE\" || exit 1\n"
                              "exec " +
                              pkexec + " \"$@\"\n";
    for (const auto &[path, text] : {std::pair(g_repointing, repointing), std::pair(g_moving, moving)})
        if (!tavo::test::writeFile(path, text) || ::chmod(QFile::encodeName(path), 0755) != 0)
            return false;
    qputenv("TAVO_FAKE_PKEXEC_UID", QByteArray::number(kNobody));
    g_elevates = true;
    // Changing users leaves a process closed to others of the same user; a user's own installer is not.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
           ::setresuid(kNobody, kNobody, kNobody) == 0 && ::prctl(PR_SET_DUMPABLE, 1) == 0;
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
