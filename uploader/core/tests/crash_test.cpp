// A queue process killed with SIGKILL at moments after it read a job's done line, with a history of 5000 jobs
// that takes a while to rewrite: the next start shows each finished job as done, never as a job still to do.
#include "uploader/core/finished_journal.h"
#include "uploader/core/history.h"
#include "uploader/core/testing/queue_fixture.h"
#include "uploader/core/testing/saved_history.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <chrono>
#include <thread>

using namespace tavo::test;

namespace {

constexpr int kWait = 30000;
constexpr int kJobs = 3;

}  // namespace

class CrashTest : public QObject
{
    Q_OBJECT

private slots:
    void finishSurvivesAKill_data()
    {
        QTest::addColumn<int>("afterMs");
        for (int ms : {0, 20, 80, 250})
            QTest::addRow("%d ms", ms) << ms;
    }
    void finishSurvivesAKill()
    {
        QFETCH(int, afterMs);
        QueueFixture f;
        History::save(savedHistory(History::kMaxRecords));
        QStringList files;
        for (int i = 0; i < kJobs; ++i) {
            const QString name = QStringLiteral("j%1.mp4").arg(i);
            f.script(name,
                     {QStringLiteral("out {\"event\":\"done\",\"vid\":\"v-%1\"}").arg(i), QStringLiteral("exit 0")});
            files << f.video(name).toLocalFile();
        }

        QProcess harness;
        harness.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        harness.start(QStringLiteral(QUEUE_HARNESS_PATH), files);
        QVERIFY(harness.waitForStarted());
        QStringList finished;
        QDeadlineTimer deadline(kWait);
        while (finished.size() < kJobs && !deadline.hasExpired()) {
            if (!harness.canReadLine() && !harness.waitForReadyRead(100))
                continue;
            while (harness.canReadLine())
                finished << QString::fromUtf8(harness.readLine()).trimmed();
        }
        QCOMPARE(finished.size(), kJobs);
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        harness.kill();
        QVERIFY(harness.waitForFinished(kWait));
        QCOMPARE(harness.exitStatus(), QProcess::CrashExit);

        auto queue = f.makeQueue();
        QCOMPARE(queue->running(), 0);
        for (int i = 0; i < kJobs; ++i) {
            const Job *job = QueueFixture::find(*queue, QStringLiteral("j%1.mp4").arg(i));
            QVERIFY2(job, qPrintable(QString::number(i)));
            QCOMPARE(job->state(), JobState::done(QStringLiteral("v-%1").arg(i)));
        }
        // Nothing is left to do, and the next history save carries the finishes.
        for (const Job *job : queue->jobs())
            QVERIFY(job->state().isFinished());
        queue->saveHistory();
        queue->flushSaves();
        const QList<HistoryRecord> saved = History::load();
        QCOMPARE(saved.size(), History::kMaxRecords);
        for (int i = 0; i < kJobs; ++i)
            QVERIFY(std::any_of(saved.begin(), saved.end(),
                                [&](const HistoryRecord &r) { return r.vid == QStringLiteral("v-%1").arg(i); }));
    }

    // A journal left behind by a quit (its finishes already in history.json) brings back no job the user then
    // removes, and goes once a history lands.
    void removedJobStaysRemoved()
    {
        QueueFixture f;
        const QList<HistoryRecord> records = savedHistory(3);
        History::save(records);
        FinishedJournal::save(records.mid(0, 1));
        auto queue = f.makeQueue();
        QCOMPARE(queue->jobs().size(), 3);
        queue->remove(queue->ordered().first());
        queue->flushSaves();
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(FinishedJournal::fileURL()), kWait);
        queue.reset();

        auto restarted = f.makeQueue();
        QCOMPARE(restarted->jobs().size(), 2);
        for (const Job *job : restarted->jobs())
            QVERIFY(job->id() != records.first().id);
    }
};

QTEST_GUILESS_MAIN(CrashTest)
#include "crash_test.moc"
