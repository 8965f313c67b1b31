// The uploader's own files on a disk that runs full: a save that does not fit leaves the old file whole, the
// queue goes on, and the files are saved again once there is room.
#include "uploader/core/finished_journal.h"
#include "uploader/core/history.h"
#include "uploader/core/pending.h"
#include "uploader/core/records/data_file.h"
#include "uploader/core/records/file_writer.h"
#include "uploader/core/records/remote_history.h"
#include "uploader/core/testing/queue_fixture.h"
#include "uploader/core/testing/saved_history.h"
#include "uploader/core/testing/small_disk.h"

#include <QTest>
#include <functional>
#include <mutex>

using namespace tavo::test;

namespace {

constexpr int kWait = 20000;
// Room for the longest file the test saves, once the filler is gone.
constexpr qint64 kDiskBytes = 8 << 20;

std::optional<QByteArray> bytesOf(const QString &path) { return DataFile::read(path); }

// Temporary files cut short, or damaged files kept aside: what a failed save must not leave behind.
QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.json.*")}, QDir::Files | QDir::Hidden);
}

struct Writer {
    std::function<QString()> path;
    std::function<void(int)> save;  // a list of that many records
    std::function<qsizetype()> loaded;
};

QList<PendingRecord> pendingOf(int count)
{
    QList<PendingRecord> records;
    for (const HistoryRecord &r : savedHistory(count))
        records.append({r.id, r.url, r.title, r.options, r.referer});
    return records;
}

QList<RemoteTask> tasksOf(int count)
{
    QList<RemoteTask> tasks;
    for (int i = 0; i < count; ++i) {
        RemoteTask task;
        task.id = QStringLiteral("t%1").arg(i);
        task.title = QStringLiteral("远程任务 %1").arg(i);
        task.state = QStringLiteral("done");
        task.vid = QStringLiteral("v%1").arg(i);
        task.updatedAt = QDateTime::currentDateTimeUtc().addSecs(-i);
        task.finishedAt = task.updatedAt;
        tasks.append(task);
    }
    return tasks;
}

}  // namespace

Q_DECLARE_METATYPE(Writer)

class FullDiskTest : public QObject
{
    Q_OBJECT

private slots:
    // With no room at all the first write fails; with a little room left it takes part of the bytes.
    void writerKeepsTheOldFile_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<qint64>("room");
        const QList<std::pair<const char *, Writer>> writers = {
            {"history.json",
             {History::fileURL, [](int n) { History::save(savedHistory(n)); }, [] { return History::load().size(); }}},
            {"pending.json",
             {Pending::fileURL, [](int n) { Pending::save(pendingOf(n)); }, [] { return Pending::load().size(); }}},
            {"remote-history.json",
             {RemoteHistory::fileURL, [](int n) { RemoteHistory::save(tasksOf(n)); },
              [] { return RemoteHistory::load().size(); }}},
            {"finished.json",
             {FinishedJournal::fileURL, [](int n) { FinishedJournal::save(savedHistory(n)); },
              [] { return FinishedJournal::load().size(); }}},
        };
        for (const auto &[name, writer] : writers) {
            QTest::addRow("%s, no room", name) << writer << qint64(0);
            QTest::addRow("%s, 48 KiB left", name) << writer << qint64(48 << 10);
        }
    }
    void writerKeepsTheOldFile()
    {
        QFETCH(Writer, writer);
        QFETCH(qint64, room);
        QueueFixture f;
        SmallDisk disk(f.home.data(), kDiskBytes);
        if (!disk.mounted())
            QSKIP("mounting a small file system is not allowed here");
        writer.save(100);
        const auto before = bytesOf(writer.path());
        QVERIFY(before && before->size() > 1000);

        QVERIFY(disk.fill(room));
        writer.save(1500);  // hundreds of KiB
        QCOMPARE(bytesOf(writer.path()), before);
        QCOMPARE(leftovers(f.home.data()), QStringList());
        QCOMPARE(writer.loaded(), 100);

        disk.makeRoom();
        writer.save(1500);
        QCOMPARE(writer.loaded(), 1500);
    }

    // A leading file that does not fit holds back the files after it, so none of them can drop what only it
    // carries; a file after it that does not fit holds back nothing. Each lands once there is room, and why
    // they failed is told until then. At the writer's end a leading file that still fails takes the rest with it.
    void writerHoldsBackBehindAFailedLeadingFile()
    {
        QueueFixture f;
        SmallDisk disk(f.home.data(), kDiskBytes);
        if (!disk.mounted())
            QSKIP("mounting a small file system is not allowed here");
        const QString lead = f.home.data() + QStringLiteral("/lead.json");
        const QString big = f.home.data() + QStringLiteral("/big.json");
        const QString small = f.home.data() + QStringLiteral("/small.json");
        const auto bytes = [](qsizetype size) { return [size] { return QByteArray(size, 'x'); }; };
        std::mutex mutex;
        std::optional<SaveProblem> told;
        const auto problem = [&] {
            const std::lock_guard lock(mutex);
            return told;
        };
        QVERIFY(disk.fill(6 << 10));
        {
            FileWriter writer({lead}, std::chrono::milliseconds(200));
            writer.setOnProblem([&](const std::optional<SaveProblem> &p) {
                const std::lock_guard lock(mutex);
                told = p;
            });
            writer.save(big, bytes(64 << 10));
            writer.save(small, bytes(10));
            writer.flush();
            QCOMPARE(bytesOf(small), std::optional<QByteArray>(QByteArray(10, 'x')));
            QVERIFY(!QFile::exists(big));

            writer.save(lead, bytes(64 << 10));
            writer.save(small, bytes(20));
            writer.flush();
            QCOMPARE(bytesOf(small), std::optional<QByteArray>(QByteArray(10, 'x')));
            QCOMPARE(problem().value_or(SaveProblem{}).kind, SaveProblem::Kind::DiskFull);
            QCOMPARE(problem().value_or(SaveProblem{}).folder, f.home.data());

            disk.makeRoom();
            QTRY_COMPARE_WITH_TIMEOUT(bytesOf(small), std::optional<QByteArray>(QByteArray(20, 'x')), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lead) && QFile::exists(big), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(!problem(), kWait);

            QVERIFY(disk.fill(6 << 10));
            writer.save(lead, bytes(128 << 10));
            writer.save(small, bytes(30));
        }
        QCOMPARE(bytesOf(lead), std::optional<QByteArray>(QByteArray(64 << 10, 'x')));
        QCOMPARE(bytesOf(small), std::optional<QByteArray>(QByteArray(20, 'x')));
        QCOMPARE(leftovers(f.home.data()), QStringList());
    }

    // The queue's own saves, with a history of 300 finished jobs on the disk: two jobs finish while it is
    // full, the files stay as they were, and once there is room they are written again without another
    // finish; a restart shows every job.
    void queueSavesAgainOnceThereIsRoom()
    {
        QueueFixture f;
        SmallDisk disk(f.home.data(), kDiskBytes);
        if (!disk.mounted())
            QSKIP("mounting a small file system is not allowed here");
        History::save(savedHistory(300));
        Pending::save({});
        const auto history = bytesOf(History::fileURL());
        const auto pending = bytesOf(Pending::fileURL());
        QVERIFY(history && pending);
        for (const char *name : {"a.mp4", "b.mp4"})
            f.script(QLatin1String(name), {QStringLiteral("out {\"event\":\"done\",\"vid\":\"v-%1\"}").arg(name[0]),
                                           QStringLiteral("exit 0")});
        QVERIFY(disk.fill(16 << 10));  // room for the small files, not for the history

        auto queue = f.makeQueue();
        QCOMPARE(queue->jobs().size(), 300);
        queue->add({f.video(QStringLiteral("a.mp4"))}, {});
        Job *a = QueueFixture::find(*queue, QStringLiteral("a.mp4"));
        QTRY_COMPARE_WITH_TIMEOUT(a->state(), JobState::done(QStringLiteral("v-a")), kWait);
        queue->flushSaves();
        QCOMPARE(bytesOf(History::fileURL()), history);
        QCOMPARE(bytesOf(Pending::fileURL()), pending);
        QCOMPARE(leftovers(f.home.data()), QStringList());

        // The queue goes on.
        queue->add({f.video(QStringLiteral("b.mp4"))}, {});
        Job *b = QueueFixture::find(*queue, QStringLiteral("b.mp4"));
        QTRY_COMPARE_WITH_TIMEOUT(b->state(), JobState::done(QStringLiteral("v-b")), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(queue->running(), 0, kWait);
        queue->flushSaves();
        QCOMPARE(bytesOf(History::fileURL()), history);

        disk.makeRoom();
        QTRY_COMPARE_WITH_TIMEOUT(History::load().size(), 302, kWait);
        // Every finish is in history.json now.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(FinishedJournal::fileURL()), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(Pending::load().isEmpty() && bytesOf(Pending::fileURL()) == QByteArray("[]"), kWait);
        queue->flushSaves();
        queue.reset();

        auto restarted = f.makeQueue();
        QCOMPARE(restarted->jobs().size(), 302);
        QCOMPARE(QueueFixture::find(*restarted, QStringLiteral("a.mp4"))->state(),
                 JobState::done(QStringLiteral("v-a")));
        QCOMPARE(QueueFixture::find(*restarted, QStringLiteral("b.mp4"))->state(),
                 JobState::done(QStringLiteral("v-b")));
        QCOMPARE(leftovers(f.home.data()), QStringList());
    }
};

QTEST_GUILESS_MAIN(FullDiskTest)
#include "full_disk_test.moc"
