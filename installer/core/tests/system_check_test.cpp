// The system check finds a payload program's libraries by reading files only. Small programs and
// libraries are built here with the system compiler; the library "libmark.so" leaves a marker file when
// its constructor runs, so any library loaded into the installer shows.
#include "installer/core/elf_dynamic.h"
#include "installer/core/installer.h"
#include "installer/core/loader_cache.h"
#include "installer/core/system_check.h"
#include "installer/core/testing/test_bundle.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using tavo::test::TestBundle;

namespace {

// Used as the bundle identifier by both makeBundle and installerInfo.
const QString kID = QStringLiteral("com.example.demo");

// The constructor runs whenever the library is loaded. It creates the file named by
// TAVO_TEST_MARKER, so the marker exists exactly when some process with that environment loaded
// libmark.
const char kMarkSource[] = R"(
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
__attribute__((constructor)) static void mark(void)
{
    const char *path = getenv("TAVO_TEST_MARKER");
    if (path) {
        int fd = open(path, O_WRONLY | O_CREAT, 0644);
        if (fd >= 0)
            close(fd);
    }
}
int marked(void) { return 1; }
)";
// main exits 0 only when marked() returns 1, that is, when libmark really resolved and loaded.
const char kMainSource[] = "int marked(void);\nint main(void) { return marked() - 1; }\n";
// libchain needs libgone, which gives a dependency one level below what the program names.
const char kChainSource[] = "int gone(void);\nint marked(void) { return gone(); }\n";
const char kGoneSource[] = "int gone(void) { return 1; }\n";

// A cache file in glibc's new layout: (flags, name, path) entries.
QByteArray cacheFile(const QList<std::tuple<qint32, QString, QString>> &entries)
{
    QByteArray strings;
    QList<std::pair<quint32, quint32>> offsets;
    // The header is 48 bytes: the 20-byte magic, two 4-byte counts, 4 bytes of flags and padding,
    // and 16 zero bytes. Each entry takes 24 bytes. Strings follow all entries, and offsets count
    // from the file's start. With 2 entries, base is 96 and the first name starts at byte 96.
    const quint32 base = 48 + 24 * quint32(entries.size());
    for (const auto &[flags, name, path] : entries) {
        const quint32 key = base + quint32(strings.size());
        strings += name.toUtf8() + '\0';
        const quint32 value = base + quint32(strings.size());
        strings += path.toUtf8() + '\0';
        offsets.append({key, value});
    }
    QByteArray out("glibc-ld.so.cache1.1");
    auto put = [&out](auto value) { out.append(reinterpret_cast<const char *>(&value), sizeof value); };
    put(quint32(entries.size()));
    put(quint32(strings.size()));
    out += QByteArray("\x02\0\0\0", 4);  // little endian
    // Brings the header to exactly 48 bytes, the figure used for base.
    out += QByteArray(16, '\0');
    for (qsizetype i = 0; i < entries.size(); ++i) {
        put(std::get<0>(entries[i]));
        put(offsets[i].first);
        put(offsets[i].second);
        // The remaining entry fields (4 then 8 bytes) stay zero, completing the 24-byte entry.
        put(quint32(0));
        put(quint64(0));
    }
    return out + strings;
}

}  // namespace

class SystemCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readsTheProgramsDynamicSection();
    void runPathsInsideThePayload_data();
    void runPathsInsideThePayload();
    void runPathsInsideAZip();
    void namesWithASlashStayInsideThePayload_data();
    void namesWithASlashStayInsideThePayload();
    void cacheAndDefaultFolders_data();
    void cacheAndDefaultFolders();
    void readsTheSystemsOwnCache();
    void thePayloadNeverRunsInTheInstaller_data();
    void thePayloadNeverRunsInTheInstaller();

private:
    // Builds the C file source with the further arguments args (outputs and libraries).
    bool compile(const QString &source, const QStringList &args, const QString &cwd = {});
    // Maps a name to its place in the shared build folder.
    QString out(const QString &name) const { return m_build.filePath(name); }
    // A bundle <m_work>/Demo.app whose program is out(program), with files copied into it (path inside
    // the bundle -> file built here).
    QString bundle(const QString &program, const QMap<QString, QString> &files = {});
    // Runs the check on a bundle folder whose program sits at Contents/MacOS/demo.
    std::optional<QStringList> missing(const QString &bundle, const SystemCheck::System &system);

    // Built once in initTestCase and shared by every test function, whereas m_dir is new for each
    // test.
    QTemporaryDir m_build;  // everything compiled, once
    std::unique_ptr<QTemporaryDir> m_dir;
    // Holds Demo.app; some tests put libraries beside the bundle here to catch lookups that leave
    // it.
    QString m_work;
    QString m_marker;
    // Working folder saved by init and restored by cleanup.
    QString m_cwd;
};

bool SystemCheckTest::compile(const QString &source, const QStringList &args, const QString &cwd)
{
    QProcess cc;
    // The working folder matters for libraries linked by a relative path without a soname, since
    // the linker records that path as given.
    cc.setWorkingDirectory(cwd.isEmpty() ? m_build.path() : cwd);
    cc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // "-x c" compiles the source as C whatever the driver, and "-x none" lets the later arguments
    // (such as .so files) be treated by their extension again.
    cc.start(QStringLiteral(TEST_CXX), QStringList{QStringLiteral("-O0"), QStringLiteral("-x"), QStringLiteral("c"),
                                                   out(source), QStringLiteral("-x"), QStringLiteral("none")} +
                                           args);
    // A timeout after 60 s, a crash or a nonzero exit all count as failure.
    return cc.waitForFinished(60000) && cc.exitStatus() == QProcess::NormalExit && cc.exitCode() == 0;
}

void SystemCheckTest::initTestCase()
{
    QVERIFY(m_build.isValid());
    QVERIFY(tavo::test::writeFile(out("mark.c"), kMarkSource));
    QVERIFY(tavo::test::writeFile(out("main.c"), kMainSource));
    QVERIFY(tavo::test::writeFile(out("chain.c"), kChainSource));
    QVERIFY(tavo::test::writeFile(out("gone.c"), kGoneSource));
    QDir().mkpath(out("lib"));
    QDir().mkpath(out("rel/lib"));
    QDir().mkpath(out("rel/a/b/c"));
    const QString pic = QStringLiteral("-fPIC");
    const QString shared = QStringLiteral("-shared");
    // libmark.so by its name, and the same without a name, for programs that name it by path.
    QVERIFY(compile("mark.c", {shared, pic, "-Wl,-soname,libmark.so", "-o", out("lib/libmark.so")}));
    QVERIFY(compile("mark.c", {shared, pic, "-o", out("rel/lib/libmark.so")}));
    QVERIFY(compile("gone.c", {shared, pic, "-Wl,-soname,libgone.so", "-o", out("lib/libgone.so")}));
    // libchain is linked against libgone, so libchain's own needed list names libgone.so.
    QVERIFY(compile("chain.c", {shared, pic, "-Wl,-soname,libchain.so", "-o", out("lib/libchain.so"), "-L" + out("lib"),
                                "-lgone"}));
    const QString lib = "-L" + out("lib");
    // --enable-new-dtags writes a RUNPATH and --disable-new-dtags an old-style RPATH. From
    // Contents/MacOS, $ORIGIN/../lib is Contents/lib. The loader applies a RUNPATH only to the
    // object's direct needs, while a program's RPATH also serves its libraries' needs.
    QVERIFY(compile("main.c", {"-o", out("runpath"), lib, "-lmark", "-Wl,--enable-new-dtags,-rpath,$ORIGIN/../lib"}));
    QVERIFY(compile("main.c", {"-o", out("rpath"), lib, "-lmark", "-Wl,--disable-new-dtags,-rpath,$ORIGIN/../lib"}));
    // No run path at all, so libmark can only come from the cache or the default folders.
    QVERIFY(compile("main.c", {"-o", out("bare"), lib, "-lmark"}));
    QVERIFY(compile("main.c",
                    {"-o", out("chain-runpath"), lib, "-lchain", "-Wl,--enable-new-dtags,-rpath,$ORIGIN/../lib"}));
    QVERIFY(
        compile("main.c", {"-o", out("chain-rpath"), lib, "-lchain", "-Wl,--disable-new-dtags,-rpath,$ORIGIN/../lib"}));
    QVERIFY(compile("main.c", {"-o", out("absolute"), out("rel/lib/libmark.so")}));
    // Linked from rel, this records "lib/libmark.so". The next line, linked from rel/a/b/c,
    // records "../../../lib/libmark.so".
    QVERIFY(compile("main.c", {"-o", out("relative"), "lib/libmark.so"}, out("rel")));
    QVERIFY(compile("main.c", {"-o", out("upward"), "../../../lib/libmark.so"}, out("rel/a/b/c")));
    // A file with the library's name that is not an ELF file.
    QVERIFY(tavo::test::writeFile(out("junk/libmark.so"), "not a library"));
    // A system program whose needs the system itself satisfies.
    QVERIFY(QFile::copy(QStringLiteral("/bin/true"), out("true")));
    // A program that names its library by a path from the bundle's root: the linker's string shortened.
    QFile absolute(out("absolute"));
    QVERIFY(absolute.open(QIODevice::ReadOnly));
    QByteArray elf = absolute.readAll();
    const QByteArray from = QFile::encodeName(out("rel/lib/libmark.so"));
    const QByteArray to = "/Contents/MacOS/lib/libmark.so";
    // The new name must be shorter so the file keeps its size and every offset stays valid.
    QVERIFY(elf.contains(from + '\0') && to.size() < from.size());
    // NUL padding ends the string after the new name. For example, a 50-byte path replaced by the
    // 30-byte name gets 20 NULs.
    elf.replace(from, to + QByteArray(from.size() - to.size(), '\0'));
    QVERIFY(tavo::test::writeFile(out("rooted"), elf));
}

void SystemCheckTest::init()
{
    // A new folder per test, so bundles and the marker never carry over.
    m_dir = std::make_unique<QTemporaryDir>();
    m_work = m_dir->filePath(QStringLiteral("work"));
    QDir().mkpath(m_work);
    m_marker = m_dir->filePath(QStringLiteral("marker"));
    // The variable is in the environment of this process and of any it starts, so libmark loaded
    // anywhere in the test creates this test's marker.
    qputenv("TAVO_TEST_MARKER", QFile::encodeName(m_marker));
    // Names relative to the working folder would find the library that lies outside every payload.
    m_cwd = QDir::currentPath();
    // rel holds lib/libmark.so; cleanup restores the saved folder.
    QDir::setCurrent(out("rel"));
}

void SystemCheckTest::cleanup()
{
    QDir::setCurrent(m_cwd);
    // Checked after every test function: an existing marker means libmark's constructor ran during
    // the test.
    QVERIFY2(!QFileInfo::exists(m_marker), "a library of the test ran inside the installer");
}

QString SystemCheckTest::bundle(const QString &program, const QMap<QString, QString> &files)
{
    const QString path = m_work + QStringLiteral("/Demo.app");
    // Each call replaces any bundle built earlier in the same test.
    QDir(path).removeRecursively();
    QDir().mkpath(path + QStringLiteral("/Contents/MacOS"));
    QFile::copy(out(program), path + QStringLiteral("/Contents/MacOS/demo"));
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString to = path + QLatin1Char('/') + it.key();
        QDir().mkpath(QFileInfo(to).absolutePath());
        // A value starting with '>' makes a symbolic link whose target is the rest. For example,
        // ">real" makes a link to the relative target real.
        if (it.value().startsWith(QLatin1Char('>')))
            QFile::link(it.value().mid(1), to);
        else
            QFile::copy(out(it.value()), to);
    }
    return path;
}

std::optional<QStringList> SystemCheckTest::missing(const QString &bundle, const SystemCheck::System &system)
{
    return SystemCheck::missingLibraries(PayloadFiles::folder(bundle), QStringLiteral("Contents/MacOS/demo"), system);
}

void SystemCheckTest::readsTheProgramsDynamicSection()
{
    QFile file(out("chain-runpath"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto info = ElfDynamic::read(file);
    QVERIFY(info);
    // The dynamic section is read from the file's bytes alone, and the machine must match the
    // host's.
    QCOMPARE(info->machine, ElfDynamic::hostMachine());
    QVERIFY(info->needed.contains(QStringLiteral("libchain.so")));
    QCOMPARE(info->runpath, QStringList{QStringLiteral("$ORIGIN/../lib")});
    // chain-runpath was built with new dtags, so only a run path is present.
    QVERIFY(info->hasRunpath && info->rpath.isEmpty());

    // Cut short, or not an ELF file at all: nothing to read.
    file.seek(0);
    const QByteArray bytes = file.readAll();
    // Forty bytes is shorter than a 64-bit ELF header, 200 bytes keeps more than the header but
    // not the whole file, then come a script and an empty file.
    for (const QByteArray &broken : {bytes.left(40), bytes.left(200), QByteArray("#!/bin/sh\n"), QByteArray()}) {
        QFile cut(m_dir->filePath(QStringLiteral("cut")));
        QVERIFY(tavo::test::writeFile(cut.fileName(), broken));
        QVERIFY(cut.open(QIODevice::ReadOnly));
        QVERIFY(!ElfDynamic::read(cut));
    }
}

using Files = QMap<QString, QString>;

void SystemCheckTest::runPathsInsideThePayload_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("expected");
    // The key is a path inside the bundle, the value a file in the build folder.
    const Files mark{{"Contents/lib/libmark.so", "lib/libmark.so"}};
    QTest::newRow("run path") << "runpath" << mark << QStringList();
    QTest::newRow("run path, library absent") << "runpath" << Files() << QStringList{"libmark.so"};
    QTest::newRow("old-style rpath") << "rpath" << mark << QStringList();
    QTest::newRow("no run path") << "bare" << mark << QStringList{"libmark.so"};
    // Contents/lib is a link to the build's lib folder, where libmark.so really is, yet it must
    // count as missing.
    QTest::newRow("run path through a link outside")
        << "runpath" << Files{{"Contents/lib", ">" + out("lib")}} << QStringList{"libmark.so"};
    // A link inside the bundle, Contents/lib to Contents/real, is followed.
    QTest::newRow("run path through a link inside")
        << "runpath" << Files{{"Contents/real/libmark.so", "lib/libmark.so"}, {"Contents/lib", ">real"}}
        << QStringList();
    const Files chain{{"Contents/lib/libchain.so", "lib/libchain.so"}, {"Contents/lib/libgone.so", "lib/libgone.so"}};
    // A library's own needs: a program's run path does not reach them, its old-style rpath does.
    QTest::newRow("needs of a library, run path") << "chain-runpath" << chain << QStringList{"libgone.so"};
    // The program's RPATH also serves libchain, so libgone is found in Contents/lib.
    QTest::newRow("needs of a library, rpath") << "chain-rpath" << chain << QStringList();
}

void SystemCheckTest::runPathsInsideThePayload()
{
    QFETCH(QString, program);
    QFETCH(Files, files);
    QFETCH(QStringList, expected);
    QCOMPARE(missing(bundle(program, files), SystemCheck::System()), expected);
}

void SystemCheckTest::runPathsInsideAZip()
{
    // The library under its full name with the loader's name a link to it, as release trees have them.
    const QString path = bundle(
        "runpath", {{"Contents/lib/libmark.so.1.0", "lib/libmark.so"}, {"Contents/lib/libmark.so", ">libmark.so.1.0"}});
    const QString zip = m_dir->filePath(QStringLiteral("Demo.app.zip"));
    QVERIFY(tavo::test::zipFolder(m_work, QStringLiteral("Demo.app"), zip));
    const QString program = QStringLiteral("Contents/MacOS/demo");
    // The check reads the bundle from the archive, starting at the named top folder.
    QCOMPARE(SystemCheck::missingLibraries(PayloadFiles::zip(zip, QStringLiteral("Demo.app")), program), QStringList());
    QVERIFY(QFile::remove(path + QStringLiteral("/Contents/lib/libmark.so.1.0")));
    QVERIFY(tavo::test::zipFolder(m_work, QStringLiteral("Demo.app"), zip));
    QCOMPARE(SystemCheck::missingLibraries(PayloadFiles::zip(zip, QStringLiteral("Demo.app")), program),
             QStringList{"libmark.so"});
    // A top folder absent from the archive gives nullopt rather than an empty list.
    QCOMPARE(SystemCheck::missingLibraries(PayloadFiles::zip(zip, QStringLiteral("Other.app")), program), std::nullopt);
    // A link in the archive that leaves the bundle finds nothing, even where something lies.
    QVERIFY(QDir(path + QStringLiteral("/Contents/lib")).removeRecursively());
    // The absolute target is the build's lib folder, which does hold libmark.so.
    for (const QString &target : {out("lib"), QStringLiteral("../../../../lib")}) {
        QFile::remove(path + QStringLiteral("/Contents/lib"));
        QVERIFY(QFile::link(target, path + QStringLiteral("/Contents/lib")));
        QVERIFY(tavo::test::zipFolder(m_work, QStringLiteral("Demo.app"), zip));
        QCOMPARE(SystemCheck::missingLibraries(PayloadFiles::zip(zip, QStringLiteral("Demo.app")), program),
                 QStringList{"libmark.so"});
    }
}

void SystemCheckTest::namesWithASlashStayInsideThePayload_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("expected");
    const Files inside{{"Contents/MacOS/lib/libmark.so", "rel/lib/libmark.so"}};
    // A name outside the bundle is reported as the full path it was recorded with.
    QTest::newRow("absolute, outside") << "absolute" << inside << QStringList{out("rel/lib/libmark.so")};
    // The rooted name /Contents/MacOS/lib/libmark.so is resolved from the bundle's root, not the
    // filesystem's.
    QTest::newRow("absolute, from the bundle's root") << "rooted" << inside << QStringList();
    QTest::newRow("absolute, from the bundle's root, absent")
        << "rooted" << Files() << QStringList{"/Contents/MacOS/lib/libmark.so"};
    QTest::newRow("relative, from the program's folder") << "relative" << inside << QStringList();
    // The name resolves from the program's folder, not from the working folder rel, even though
    // rel holds lib/libmark.so.
    QTest::newRow("relative, only in the working folder") << "relative" << Files() << QStringList{"lib/libmark.so"};
    // ../../../lib from Contents/MacOS is a folder beside the bundle.
    QTest::newRow("relative, leaving the payload")
        << "upward" << Files{{"Contents/lib/libmark.so", "rel/lib/libmark.so"}}
        << QStringList{"../../../lib/libmark.so"};
}

void SystemCheckTest::namesWithASlashStayInsideThePayload()
{
    QFETCH(QString, program);
    QFETCH(Files, files);
    QFETCH(QStringList, expected);
    const QString path = bundle(program, files);
    // Beside the bundle, where a lookup that leaves it would find the library.
    QDir().mkpath(m_work + QStringLiteral("/lib"));
    QFile::copy(out("rel/lib/libmark.so"), m_work + QStringLiteral("/lib/libmark.so"));
    QCOMPARE(missing(path, SystemCheck::System()), expected);
}

void SystemCheckTest::cacheAndDefaultFolders_data()
{
    QTest::addColumn<QByteArray>("cache");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("expected");
    const QStringList system = SystemCheck::System::defaultFolders();
    const QStringList mark{"libmark.so"};
    // The entry flags depend on the host machine; the "another machine" row uses flags that must
    // not match it.
    const qint32 host = ElfDynamic::hostMachine() == 62 ? 0x0303 : 0x0a03;
    QTest::newRow("in the cache") << cacheFile({{host, "libmark.so", out("lib/libmark.so")}}) << system
                                  << QStringList();
    QTest::newRow("in the cache for another machine")
        << cacheFile({{0x0003, "libmark.so", out("lib/libmark.so")}}) << system << mark;
    QTest::newRow("in the cache, file gone")
        << cacheFile({{host, "libmark.so", out("gone/libmark.so")}}) << system << mark;
    // Two entries for one name: the first is not a library, so the check must go on to the second.
    QTest::newRow("in the cache, not a library")
        << cacheFile({{host, "libmark.so", out("junk/libmark.so")}, {host, "libmark.so", out("lib/libmark.so")}})
        << system << QStringList();
    // Folders are searched in order; junk's file is not a library, so the search continues to lib.
    QTest::newRow("in a default folder") << QByteArray() << (QStringList{out("junk"), out("lib")} + system)
                                         << QStringList();
    QTest::newRow("only something else by its name") << QByteArray() << (QStringList{out("junk")} + system) << mark;
    // Sixty bytes is the 48-byte header plus half of the first 24-byte entry, so the cut cache
    // must yield no entries.
    QTest::newRow("cut-short cache") << cacheFile({{host, "libmark.so", out("lib/libmark.so")}}).left(60) << system
                                     << mark;
}

void SystemCheckTest::cacheAndDefaultFolders()
{
    QFETCH(QByteArray, cache);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, expected);
    SystemCheck::System system;
    system.cache = m_dir->filePath(QStringLiteral("ld.so.cache"));
    system.folders = folders;
    // For rows with no cache, the file is never written, so the cache path does not exist.
    if (!cache.isEmpty())
        QVERIFY(tavo::test::writeFile(system.cache, cache));
    // libc and the rest the program needs are in the default folders.
    QCOMPARE(missing(bundle("bare"), system), expected);
}

void SystemCheckTest::readsTheSystemsOwnCache()
{
    // Reads the system's own loader cache into a map from library name to paths.
    const auto table = LoaderCache::read();
    QVERIFY(!table.value(QStringLiteral("libc.so.6")).isEmpty());
    QVERIFY(QFileInfo::exists(table.value(QStringLiteral("libc.so.6")).first()));
    // Only the cache, no folders: the system's own programs find everything.
    SystemCheck::System system;
    system.folders = {};
    // libmark sits beside the program, but bare has no run path, so that folder is not searched.
    QCOMPARE(missing(bundle("bare", {{"Contents/MacOS/libmark.so", "lib/libmark.so"}}), system),
             QStringList{"libmark.so"});
    QCOMPARE(missing(bundle("true"), system), QStringList());
}

void SystemCheckTest::thePayloadNeverRunsInTheInstaller_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("message");  // empty: installed
    const Files inside{{"Contents/MacOS/lib/libmark.so", "rel/lib/libmark.so"}};
    // The failure message embeds the missing name exactly as the program records it.
    QTest::newRow("absolute name") << "absolute" << Files()
                                   << QStringLiteral("需要 ") + out("rel/lib/libmark.so") + QStringLiteral(" 运行库");
    QTest::newRow("relative name, in the working folder")
        << "relative" << Files() << QStringLiteral("需要 lib/libmark.so 运行库");
    // Carried at Contents/MacOS/lib, which the relative name reaches from the program's folder.
    QTest::newRow("relative name, carried") << "relative" << inside << QString();
    QTest::newRow("run path, carried") << "runpath" << Files{{"Contents/lib/libmark.so", "lib/libmark.so"}}
                                       << QString();
}

void SystemCheckTest::thePayloadNeverRunsInTheInstaller()
{
    QFETCH(QString, program);
    QFETCH(Files, files);
    QFETCH(QString, message);
    const QString src = m_dir->filePath(QStringLiteral("src"));
    QDir().mkpath(src);
    TestBundle payload = tavo::test::makeBundle(src, QStringLiteral("Demo.app"), kID, out(program));
    for (auto it = files.begin(); it != files.end(); ++it) {
        QDir().mkpath(QFileInfo(payload.path + QLatin1Char('/') + it.key()).absolutePath());
        QVERIFY(QFile::copy(out(it.value()), payload.path + QLatin1Char('/') + it.key()));
    }
    // Reseals after adding files so the seal covers them; otherwise the installer would reject the
    // payload before the check.
    tavo::test::reseal(payload);

    Installer::Seams seams;
    seams.pauseScale = 0;
    // Points at a file under m_dir that the test never creates.
    seams.pkexec = m_dir->filePath(QStringLiteral("no-pkexec"));
    seams.desktopFolder = QString();
    const InstallerBundle installerBundle{
        m_dir->filePath(QStringLiteral("Installer.app/Contents")),
        tavo::test::installerInfo(QStringLiteral("Demo.app"), QStringLiteral("Demo"), kID, payload.publicKey)};
    const QString dest = m_dir->filePath(QStringLiteral("Apps"));
    Installer ins(
        {QStringLiteral("TavoInstaller"), QStringLiteral("--dest"), dest, QStringLiteral("-payload"), payload.path},
        installerBundle, seams);
    ins.start();
    // Waits up to 20 s for either end phase.
    QTRY_VERIFY_WITH_TIMEOUT(ins.phase().kind == Phase::Kind::Done || ins.phase().kind == Phase::Kind::Failed, 20000);
    QCOMPARE(ins.phase(), message.isEmpty() ? Phase::done() : Phase::failed(message));
    // Neither a failed nor a successful install may have loaded libmark.
    QVERIFY(!QFileInfo::exists(m_marker));

    if (message.isEmpty()) {
        // The library is real: run, the installed program leaves the marker.
        QCOMPARE(QProcess::execute(dest + QStringLiteral("/Demo.app/Contents/MacOS/demo"), {}), 0);
        // Removed so cleanup's marker check does not fail.
        QVERIFY(QFile::remove(m_marker));
    }
}

QTEST_GUILESS_MAIN(SystemCheckTest)
#include "system_check_test.moc"
