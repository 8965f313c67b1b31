/*
 * Tests the start-up cleanup of the work folder, the reading of a process number from an entry
 * name, and the per-user instance lock in the data folder. Each test gets its own TestHome, so the
 * work and data folders start empty. The cleanup must remove only entries whose name yields the
 * number of an ended process, and must not follow links out of the work folder. The lock tests
 * cover a second holder, a data folder that takes no writes, and a lock file left by an ended
 * process.
 */
#include "uploader/core/desktop/instance_lock.h"
#include "uploader/core/desktop/testing/test_home.h"
#include "uploader/core/queue.h"
#include "uploader/core/testing/small_disk.h"
#include "uploader/core/work_cleanup.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <unistd.h>

using namespace tavo::test;

namespace {

// A number above pid_max never names a process.
QString deadPid()
{
    // With pid_max at 4194304, for example, this returns "4194305".
    QFile file(QStringLiteral("/proc/sys/kernel/pid_max"));
    file.open(QIODevice::ReadOnly);
    return QString::number(file.readAll().trimmed().toLongLong() + 1);
}

void make(const QString &path, bool folder)
{
    // A folder entry is given an inner folder and file, so removing it must be recursive.
    if (folder) {
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inner")));
        QFile(path + QStringLiteral("/inner/f")).open(QIODevice::WriteOnly);
    } else {
        // A file entry needs its parent folder, which may not exist yet.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile(path).open(QIODevice::WriteOnly);
    }
}

}  // namespace

class WorkCleanupTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }

    void processNumbers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pid");
        // The number is read after the last dash; a plus sign is allowed and one trailing dash is
        // ignored.
        QTest::newRow("plain") << "preview-4242" << 4242;
        QTest::newRow("plus sign") << "preview-+42" << 42;
        QTest::newRow("trailing dash") << "preview-42-" << 42;
        // A name that is only digits is itself the number.
        QTest::newRow("whole name") << "42" << 42;
        // -1 means the name yields no number: no digits, a value beyond 32 bits, text after the
        // digits, or a sign with nothing after it.
        QTest::newRow("only dashes") << "---" << -1;
        QTest::newRow("beyond 32 bits") << "preview-3000000000" << -1;
        // The largest 32-bit value is still accepted.
        QTest::newRow("largest") << "preview-2147483647" << 2147483647;
        QTest::newRow("extension") << "src-42.mp4" << -1;
        QTest::newRow("sign alone") << "preview-+" << -1;
    }
    void processNumbers()
    {
        QFETCH(QString, name);
        QFETCH(int, pid);
        QCOMPARE(WorkCleanup::processNumber(name), pid);
    }

    // No work folder exists yet; cleaning must simply return.
    void noFolderYet() { Queue::cleanStaleWork(); }

    void prunesOnlyLeftoversOfEndedProcesses()
    {
        const QString work = m_home->work();
        const QString dead = deadPid();
        const QString alive = QString::number(getpid());
        const QString outside = m_home->path() + QStringLiteral("/outside");
        // A file outside the work folder that the links below point to must survive.
        make(outside + QStringLiteral("/precious"), false);

        // Kept: job- folders even with an ended number, this process's own number, numbers too
        // large for 32 bits, a name with an extension after the number, 0, and any name holding
        // this process's number.
        const QStringList kept = {"job-abc-" + dead,      "preview-" + alive, "preview-3000000000",
                                  "src-" + dead + ".mp4", "preview-0",        "other-" + alive};
        // Removed: names ending in an ended process's number, whatever comes before it, including
        // a hidden name, a trailing dash and a leading plus.
        const QStringList gone = {"src-" + dead, ".preview-x-" + dead, "other-" + dead + "-", "+" + dead};
        make(work + "/preview-" + dead, true);
        make(work + '/' + dead, true);
        for (const QString &name : gone)
            make(work + '/' + name, false);
        for (const QString &name : kept)
            make(work + '/' + name,
                 name.startsWith(QLatin1String("job-")) || name.startsWith(QLatin1String("preview")));
        // A link to a folder outside goes, the folder it points to stays.
        QVERIFY(QFile::link(outside, work + "/preview-link-" + dead));
        // A link inside a removed folder points outside; removing the folder must not reach
        // through it.
        QVERIFY(QFile::link(outside, work + "/preview-" + dead + "/inner/out"));

        Queue::cleanStaleWork();
        // Hidden and system entries are listed too, so the hidden leftover is really checked.
        const QStringList left =
            QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : kept)
            QVERIFY2(left.contains(name), qPrintable(name));
        QVERIFY(!left.contains("preview-link-" + dead));
        QVERIFY(!left.contains("preview-" + dead));
        QVERIFY(!left.contains(dead));  // a whole name that is the number of an ended process
        for (const QString &name : gone)
            QVERIFY2(!left.contains(name), qPrintable(name));
        QVERIFY(QFile::exists(outside + QStringLiteral("/precious")));
    }

    void unremovableEntrySkipped()
    {
        // Root can remove a folder even without write permission on it, so the test would prove
        // nothing.
        if (geteuid() == 0)
            QSKIP("root removes anything");
        const QString work = m_home->work();
        const QString dead = deadPid();
        make(work + "/preview-1-" + dead, true);
        make(work + "/preview-2-" + dead, true);
        // Without write permission the first folder's contents cannot be removed; the cleanup must
        // go on to the second entry.
        QFile::setPermissions(work + "/preview-1-" + dead, QFile::ReadOwner | QFile::ExeOwner);
        Queue::cleanStaleWork();
        QVERIFY(!QFile::exists(work + "/preview-2-" + dead));
        // Write permission is restored so the temporary home can be removed.
        QFile::setPermissions(work + "/preview-1-" + dead, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void oneInstancePerUser()
    {
        // Both locks are in one process, so the second fails because of the first lock, not
        // because a process number was looked up.
        InstanceLock first;
        QVERIFY(first.acquire());
        InstanceLock second;
        QVERIFY(!second.acquire());
        QVERIFY(!second.held());
    }

    // A data folder that takes no lock file is named, with why, instead of a copy that is not running.
    void unwritableFolderIsNoOtherCopy_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("text");
        QTest::newRow("disk full") << false
                                   << QStringLiteral(
                                          "所在的磁盘已满，Velmora Tavo 存不下任务记录，打不开；请先腾出空间再打开。");
        QTest::newRow("read-only")
            << true
            << QStringLiteral("所在的磁盘是只读的，Velmora Tavo 存不下任务记录，打不开；请让它能写以后再打开。");
    }
    void unwritableFolderIsNoOtherCopy()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, text);
        // A 1 MiB file system mounted over the data folder, which the test can fill or make
        // read-only.
        tavo::test::SmallDisk disk(m_home->data(), 1 << 20);
        if (!disk.mounted())
            QSKIP("mounting a small file system is not allowed here");
        QVERIFY(readOnly ? disk.setReadOnly(true) : disk.fill());
        InstanceLock lock;
        QVERIFY(!lock.acquire());
        // The failure text names the data folder and then the reason for the row.
        QCOMPARE(lock.failureText(), QStringLiteral("数据文件夹“%1”").arg(m_home->data()) + text);
        QVERIFY(readOnly ? disk.setReadOnly(false) : (disk.makeRoom(), true));
        // The same lock object can be acquired once the folder takes writes again.
        QVERIFY(lock.acquire());
    }

    // A lock left by a process that has ended is taken over.
    void staleLockTakenOver()
    {
        QByteArray content;
        {
            // The first lock is released at the end of this scope, leaving its file behind.
            InstanceLock own;
            QVERIFY(own.acquire());
            QFile file(m_home->data() + QStringLiteral("/TavoUploader.lock"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            content = file.readAll();
        }
        // The part before the first line end, taken to hold the owner's process number, is
        // replaced by a number that names no process.
        content.replace(0, content.indexOf('\n'), deadPid().toUtf8());
        QFile file(m_home->data() + QStringLiteral("/TavoUploader.lock"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        InstanceLock next;
        // The lock names an ended process, so the new lock takes it over.
        QVERIFY(next.acquire());
    }

private:
    std::unique_ptr<TestHome> m_home;
};

QTEST_GUILESS_MAIN(WorkCleanupTest)
#include "work_cleanup_test.moc"
