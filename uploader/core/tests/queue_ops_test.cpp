/*
 * Drives a Queue built by a QueueFixture, whose scripted child for each video name prints JSON
 * events, waits for release files, ignores the pause or exits with a code. Tests then watch the
 * jobs' states, while the History, Pending and FinishedJournal files show what the queue saved.
 * The cases cover clamping of the stored concurrency, start order, release of the inhibition, when
 * finishes are announced and journaled, pausing at quit and restoring from the pending file, load
 * filtering, retry, removal, clearing, cancelling and display order. flushSaves is called before a
 * file is read, so that saves the queue has not yet written are on disk.
 */
#include "uploader/core/finished_journal.h"
#include "uploader/core/history.h"
#include "uploader/core/pending.h"
#include "uploader/core/testing/queue_fixture.h"
#include "uploader/core/testing/saved_history.h"
#include "uploader/core/testing/thread_writes.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

using namespace tavo::test;

namespace {

// Timeout in milliseconds for every QTRY wait on child processes.
constexpr int kWait = 15000;
// Reports the transcode stage and then stops at wait, so the job stays running at that stage until
// the queue ends it.
const QStringList kHold = {"out {\"event\":\"stage\",\"stage\":\"transcode\"}", "wait"};
// The failure message a child exit of 5 gives, as retryAndRemove expects; a job stopped this way
// is not offered for retry.
const QString kDuplicate = QStringLiteral("重复，已自动停止（别的电脑正在处理同一部，或影片库里已经有了）");

// Emits an error event with the message and exits 1, which makes the job fail. The message goes
// into the JSON unescaped, so it must hold no quote or backslash.
QStringList failWith(const QString &message)
{
    return {QStringLiteral("out {\"event\":\"error\",\"msg\":\"%1\"}").arg(message), QStringLiteral("exit 1")};
}

// Ids as strings, so QCOMPARE prints readable lists when two orders differ.
QStringList ids(const QList<Job *> &jobs)
{
    QStringList list;
    for (const Job *job : jobs)
        list.append(job->id().toString());
    return list;
}

}  // namespace

class QueueOpsTest : public QObject
{
    Q_OBJECT

private slots:
    // A fresh fixture for each test, destroyed by cleanup before the next one.
    void init() { m_fx = std::make_unique<QueueFixture>(); }
    void cleanup() { m_fx.reset(); }

    // The stored value is clamped to 1 through 4: absent, 0 and -3 give 1, 9 gives 4, and 3 is
    // kept.
    void storedConcurrency_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("concurrency");
        QTest::newRow("absent") << QVariant() << 1;
        QTest::newRow("0") << QVariant(0) << 1;
        QTest::newRow("-3") << QVariant(-3) << 1;
        QTest::newRow("3") << QVariant(3) << 3;
        QTest::newRow("9") << QVariant(9) << 4;
    }
    void storedConcurrency()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, concurrency);
        if (stored.isValid())
            QSettings().setValue(QStringLiteral("concurrency"), stored);
        QCOMPARE(m_fx->makeQueue()->concurrency(), concurrency);
    }

    // With N width, N of five waiting jobs run; each end lets the next one start.
    void concurrencyLimit_data()
    {
        QTest::addColumn<int>("width");
        for (int n = 1; n <= 4; ++n)
            QTest::addRow("%d", n) << n;
    }
    void concurrencyLimit()
    {
        QFETCH(int, width);
        auto queue = m_fx->makeQueue();
        // Width 0 lets all five jobs be added without any of them starting, so the later
        // setConcurrency is what starts them.
        queue->setConcurrency(0);
        QList<QUrl> urls;
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("v%1.mp4").arg(i);
            // Each child reports the upload stage, waits for its own go- file, then reports done.
            m_fx->script(name, {"out {\"event\":\"stage\",\"stage\":\"upload\"}", "waitfile go-" + name,
                                "out {\"event\":\"done\",\"vid\":\"x\"}"});
            urls.append(m_fx->video(name));
        }
        queue->add(urls, {});
        QCOMPARE(queue->running(), 0);
        queue->setConcurrency(width);
        // setConcurrency also stores the width in the settings.
        QCOMPARE(QSettings().value(QStringLiteral("concurrency")).toInt(), width);
        QCOMPARE(queue->running(), width);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->started().size(), width, kWait);
        // A single inhibition covers all the running children, not one each.
        QCOMPARE(*m_fx->inhibitions, 1);

        m_fx->release(QStringLiteral("go-v0.mp4"));
        // Releasing v0 frees one slot for the next job in list order. With width 4, four have
        // started and the release makes five; min caps the count at the five jobs there are.
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->started().size(), std::min(width + 1, 5), kWait);
        QCOMPARE(m_fx->started().at(width), QStringLiteral("v%1.mp4").arg(width));  // list order
        QCOMPARE(queue->running(), std::min(width, 4));
        for (int i = 1; i < 5; ++i)
            m_fx->release(QStringLiteral("go-v%1.mp4").arg(i));
        QTRY_COMPARE_WITH_TIMEOUT(queue->running(), 0, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(*m_fx->inhibitions, 0, kWait);  // released when the last child has ended
        queue->flushSaves();
        // All five end up in the history and none stays pending.
        QCOMPARE(History::load().size(), 5);
        QVERIFY(Pending::load().isEmpty());
    }

    // A job finished by its own line is shown and saved then; its child's end afterwards tells no one again, as
    // each telling rebuilds a list that may hold a long history.
    void childEndAfterItsLastLineChangesNothing()
    {
        // The child prints done before waiting on go, so the job is done while its process is
        // still alive.
        m_fx->script(QStringLiteral("a.mp4"), {"out {\"event\":\"done\",\"vid\":\"v-a\"}", "waitfile go", "exit 0"});
        auto queue = m_fx->makeQueue();
        queue->add({m_fx->video(QStringLiteral("a.mp4"))}, {});
        Job *a = QueueFixture::find(*queue, QStringLiteral("a.mp4"));
        QTRY_COMPARE_WITH_TIMEOUT(a->state().kind(), JobState::Done, kWait);
        queue->flushSaves();
        QCOMPARE(History::load().size(), 1);
        QVERIFY(Pending::load().isEmpty());

        // Counts changed signals from here on; the child's exit must add none.
        QSignalSpy changes(queue.get(), &Queue::changed);
        m_fx->release(QStringLiteral("go"));
        // The job holds no process any more once its child has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!a->process(), kWait);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(a->state(), JobState::done(QStringLiteral("v-a")));
    }

    // The journal that makes a finish durable is written off the window's thread, and the queue tells of the
    // finish once the journal is on disk.
    void finishIsToldOnceItsJournalLanded()
    {
        // Starts from a 2000-record history, so the queue holds a long list when the job finishes.
        History::save(savedHistory(2000));
        m_fx->script(QStringLiteral("a.mp4"), {"out {\"event\":\"stage\",\"stage\":\"verify\"}", "waitfile go",
                                               "out {\"event\":\"done\",\"vid\":\"v-a\"}", "exit 0"});
        auto queue = m_fx->makeQueue();
        queue->add({m_fx->video(QStringLiteral("a.mp4"))}, {});
        Job *a = QueueFixture::find(*queue, QStringLiteral("a.mp4"));
        QTRY_COMPARE_WITH_TIMEOUT(a->stageKey(), QStringLiteral("verify"), kWait);
        // Saves made so far are flushed before the byte count is taken, so they do not count among
        // the writes after the release.
        queue->flushSaves();
        bool told = false;
        bool onDisk = false;
        qint64 journalBytes = 0;
        // At the first changed signal that finds the job done, the handler checks that the journal
        // file already holds the job's record and notes the journal's size at that moment.
        connect(queue.get(), &Queue::changed, this, [&] {
            if (told || a->state().kind() != JobState::Done)
                return;
            told = true;
            const QList<HistoryRecord> journal = FinishedJournal::load();
            onDisk =
                std::any_of(journal.begin(), journal.end(), [&](const HistoryRecord &r) { return r.id == a->id(); });
            journalBytes = QFileInfo(FinishedJournal::fileURL()).size();
        });
        const qint64 before = threadWrites();
        QVERIFY(before >= 0);
        m_fx->release(QStringLiteral("go"));
        QTRY_VERIFY_WITH_TIMEOUT(told, kWait);
        const qint64 written = threadWrites() - before;
        QVERIFY(onDisk);
        // When the check fails, the message shows both byte counts.
        QVERIFY2(written < journalBytes, qPrintable(QStringLiteral("%1 of %2").arg(written).arg(journalBytes)));
    }

    // Pausing at quit: every child gets SIGTERM, the jobs go back to waiting without starting
    // anything, and the next launch restores them from the pending file.
    void shutdownAndRestore()
    {
        m_fx->script(QStringLiteral("a.mp4"), kHold);
        m_fx->script(QStringLiteral("b.mp4"), kHold);
        m_fx->script(QStringLiteral("c.mp4"), kHold);
        QUuid idA;
        {
            auto queue = m_fx->makeQueue();
            // Width 2 with three jobs leaves c waiting, to show that shutdown starts nothing.
            queue->setConcurrency(2);
            queue->add({m_fx->video(QStringLiteral("a.mp4")), m_fx->video(QStringLiteral("b.mp4")),
                        m_fx->video(QStringLiteral("c.mp4"))},
                       {});
            Job *a = QueueFixture::find(*queue, QStringLiteral("a.mp4"));
            idA = a->id();
            // A title changed before the quit must come back from the pending file.
            a->setTitle(QStringLiteral("改过的标题"));
            QTRY_COMPARE_WITH_TIMEOUT(m_fx->started().size(), 2, kWait);
            QTRY_COMPARE_WITH_TIMEOUT(a->stageKey(), QStringLiteral("transcode"), kWait);

            queue->shutdown();
            for (const Job *job : queue->jobs()) {
                QCOMPARE(job->state(), JobState::waiting());
                QVERIFY(!job->process());
            }
            // The job that had reached transcode is marked suspended.
            QVERIFY(a->suspended());
            QCOMPARE(m_fx->started().size(), 2);  // c never started
            // A pump after shutdown must not start a job.
            queue->pump();
            QCOMPARE(queue->running(), 0);
        }
        // The queue's end wrote what it had saved.
        QCOMPARE(Pending::load().size(), 3);
        QVERIFY(History::load().isEmpty());

        // A new queue in the same home loads all three jobs from the pending file, in the same
        // order and with the changed title.
        auto next = m_fx->makeQueue();
        QCOMPARE(next->jobs().size(), 3);
        Job *a = next->jobs().first();
        QCOMPARE(a->id(), idA);
        QCOMPARE(a->title(), QStringLiteral("改过的标题"));
        for (const Job *job : next->jobs()) {
            QVERIFY(job->restored());
            QCOMPARE(job->state(), JobState::waiting());
        }
        QCOMPARE(m_fx->started().size(), 2);  // nothing starts before the first pump
        next->cancelAll();
    }

    void shutdownGivesUpOnStubbornChild()
    {
        // The child ignores the pause and only exits with 130 once go is released.
        m_fx->script(QStringLiteral("a.mp4"),
                     {"ignore", "out {\"event\":\"stage\",\"stage\":\"transcode\"}", "waitfile go", "exit 130"});
        auto queue = m_fx->makeQueue();
        // Shutdown waits at most 300 ms for the child, then returns with the process still alive.
        queue->setShutdownWait(300);
        queue->add({m_fx->video(QStringLiteral("a.mp4"))}, {});
        Job *a = queue->jobs().first();
        QTRY_COMPARE_WITH_TIMEOUT(a->stageKey(), QStringLiteral("transcode"), kWait);
        queue->shutdown();
        QVERIFY(a->process());
        // The pending file is written even though the child outlived the wait.
        QCOMPARE(Pending::load().size(), 1);
        m_fx->release(QStringLiteral("go"));
        QTRY_VERIFY_WITH_TIMEOUT(!a->process(), kWait);
        // The child's later exit leaves the job waiting, not failed.
        QCOMPARE(a->state(), JobState::waiting());
    }

    // Children that print their done line while the quit waits for them (they ignore the pause, or are in
    // their last call): each such job is done, in the history and out of the pending file, and the next
    // launch runs none of them again; the job that did pause comes back.
    void doneLinesDuringShutdownStayDone()
    {
        // a, b and c ignore the pause and, once go is released, print done with the vid v-a, v-b
        // or v-c; d holds at transcode and does pause.
        for (const char *name : {"a.mp4", "b.mp4", "c.mp4"})
            m_fx->script(QLatin1String(name),
                         {"ignore", "out {\"event\":\"stage\",\"stage\":\"upload\"}", "waitfile go",
                          QStringLiteral("out {\"event\":\"done\",\"vid\":\"v-%1\"}").arg(QLatin1Char(name[0])),
                          "exit 0"});
        m_fx->script(QStringLiteral("d.mp4"), kHold);
        {
            auto queue = m_fx->makeQueue();
            queue->setConcurrency(4);
            queue->add({m_fx->video(QStringLiteral("a.mp4")), m_fx->video(QStringLiteral("b.mp4")),
                        m_fx->video(QStringLiteral("c.mp4")), m_fx->video(QStringLiteral("d.mp4"))},
                       {});
            const QList<Job *> jobs = queue->jobs();
            // Waits until all four have reported a stage, so each child is running before the
            // quit.
            QTRY_VERIFY_WITH_TIMEOUT(
                std::all_of(jobs.begin(), jobs.end(), [](const Job *job) { return !job->stageKey().isEmpty(); }),
                kWait);
            // The done lines come while the quit waits.
            QTimer::singleShot(200, [this] { m_fx->release(QStringLiteral("go")); });
            // The timer can only fire while shutdown waits, so the release and the done lines
            // arrive during the quit.
            queue->shutdown();
            for (const char *name : {"a", "b", "c"})
                QCOMPARE(QueueFixture::find(*queue, QStringLiteral("%1.mp4").arg(QLatin1String(name)))->state(),
                         JobState::done(QStringLiteral("v-%1").arg(QLatin1String(name))));
            QCOMPARE(QueueFixture::find(*queue, QStringLiteral("d.mp4"))->state(), JobState::waiting());
        }
        // The three done jobs are in the history; only d stays pending.
        QCOMPARE(History::load().size(), 3);
        QCOMPARE(Pending::load().size(), 1);

        // The next launch shows a, b and c as done from the history and restores only d.
        auto next = m_fx->makeQueue();
        QCOMPARE(next->jobs().size(), 4);
        for (const char *name : {"a", "b", "c"})
            QCOMPARE(QueueFixture::find(*next, QStringLiteral("%1.mp4").arg(QLatin1String(name)))->state(),
                     JobState::done(QStringLiteral("v-%1").arg(QLatin1String(name))));
        QVERIFY(QueueFixture::find(*next, QStringLiteral("d.mp4"))->restored());
        next->cancelAll();
    }

    // Pending entries are filtered on load. An entry whose id is already in the history is shown
    // by its history record and not restored. A local file that no longer exists is dropped, and
    // so is a later entry with an id already seen. Nothing starts at load.
    void loadingRules()
    {
        const QString gone = m_fx->videos() + QStringLiteral("/gone.mp4");
        const QUuid historyId = QUuid::createUuid();
        const QUuid twice = QUuid::createUuid();
        Job finished(QStringLiteral("https://e.com/old"), {}, {}, historyId);
        finished.setState(JobState::done(QStringLiteral("v")));
        History::save({*HistoryRecord::fromJob(finished)});
        const QString kept = m_fx->video(QStringLiteral("kept.mp4")).toString();
        Pending::save({
            {historyId, QStringLiteral("https://e.com/old"), QString(), {}, QString()},
            {QUuid::createUuid(), QUrl::fromLocalFile(gone).toString(), QString(), {}, QString()},
            {twice, kept, QString(), {}, QString()},
            {twice, QStringLiteral("https://e.com/second"), QStringLiteral("x"), {}, QString()},
            {QUuid::createUuid(), QStringLiteral("https://e.com/link"), QString(), {}, QStringLiteral("https://r")},
        });
        auto queue = m_fx->makeQueue();
        const QList<Job *> jobs = queue->jobs();
        QCOMPARE(jobs.size(), 3);
        QCOMPARE(jobs.at(0)->id(), historyId);
        QCOMPARE(jobs.at(1)->url(), kept);
        QCOMPARE(jobs.at(1)->title(), QStringLiteral("kept"));  // empty saved title keeps the default
        QCOMPARE(jobs.at(2)->referer(), QStringLiteral("https://r"));
        QVERIFY(!jobs.at(0)->restored() && jobs.at(1)->restored());
        QVERIFY(m_fx->started().isEmpty());
    }

    void retryAndRemove()
    {
        m_fx->script(QStringLiteral("a.mp4"), failWith(QStringLiteral("坏了")));
        m_fx->script(QStringLiteral("b.mp4"), {"exit 5"});
        auto queue = m_fx->makeQueue();
        queue->add({m_fx->video(QStringLiteral("a.mp4")), m_fx->video(QStringLiteral("b.mp4"))}, {});
        QTRY_COMPARE_WITH_TIMEOUT(queue->retryableJobs().size() + queue->running(), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(queue->jobs().at(1)->state().isFinished(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(*m_fx->inhibitions, 0, kWait);
        Job *a = queue->jobs().at(0);
        Job *b = queue->jobs().at(1);
        // Exit code 5 gives the duplicate failure message.
        QCOMPARE(b->state(), JobState::failed(kDuplicate));
        QCOMPARE(queue->retryableJobs(), QList<Job *>{a});  // duplicate stops are not offered

        m_fx->script(QStringLiteral("a.mp4"), kHold);
        a->setTitle(QStringLiteral("手改"));
        const QUuid oldId = a->id();
        // retry replaces the failed job with a new one in first place, with a fresh id and the
        // same title, and starts it at once; the old record leaves the history.
        queue->retry(a);
        Job *copy = queue->jobs().at(0);
        QVERIFY(copy->id() != oldId);
        QCOMPARE(copy->title(), QStringLiteral("手改"));
        QCOMPARE(copy->state(), JobState::running());
        queue->flushSaves();
        QCOMPARE(History::load().size(), 1);  // the old record left the history
        QCOMPARE(Pending::load().first().id, copy->id());

        // A running job is neither retried nor removed.
        queue->retry(copy);  // running: left alone
        queue->remove(copy);
        QCOMPARE(queue->jobs().first(), copy);

        // Removing a finished job drops it from the list and its record from the history.
        queue->remove(b);
        QCOMPARE(queue->jobs().size(), 1);
        queue->flushSaves();
        QVERIFY(History::load().isEmpty());
        // Cancelling the running copy ends it as cancelled.
        queue->cancel(copy);
        QTRY_COMPARE_WITH_TIMEOUT(copy->state(), JobState::cancelled(), kWait);
    }

    // The oldest failure starts first; the count includes jobs that could not start yet.
    void retryAllFailedOldestFirst()
    {
        m_fx->script(QStringLiteral("a.mp4"), failWith(QStringLiteral("a")));
        m_fx->script(QStringLiteral("b.mp4"), failWith(QStringLiteral("b")));
        auto queue = m_fx->makeQueue();
        queue->add({m_fx->video(QStringLiteral("a.mp4")), m_fx->video(QStringLiteral("b.mp4"))}, {});
        QTRY_COMPARE_WITH_TIMEOUT(queue->retryableJobs().size(), 2, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(*m_fx->inhibitions, 0, kWait);
        const QDateTime today = QDateTime::currentDateTimeUtc();
        queue->jobs().at(0)->setFinishedAt(today.addSecs(-3600));  // a: 09:00
        queue->jobs().at(1)->setFinishedAt(today.addSecs(-7200));  // b: 08:00

        m_fx->script(QStringLiteral("a.mp4"), kHold);
        m_fx->script(QStringLiteral("b.mp4"), kHold);
        const int before = int(m_fx->started().size());
        // Both failures count, though at the default width of 1 only one starts. b, which failed
        // earlier, starts first and a waits.
        QCOMPARE(queue->retryAllFailed(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->started().size(), before + 1, kWait);
        QCOMPARE(m_fx->started().last(), QStringLiteral("b.mp4"));
        QCOMPARE(queue->jobs().at(0)->state(), JobState::waiting());
        queue->cancelAll();
        QTRY_COMPARE_WITH_TIMEOUT(queue->running(), 0, kWait);
    }

    void clearing()
    {
        auto queue = m_fx->makeQueue();
        // f's child exits 5, a duplicate stop, which clearFailed removes like any other failure.
        m_fx->script(QStringLiteral("f.mp4"), {"exit 5"});
        queue->add({m_fx->video(QStringLiteral("f.mp4"))}, {});
        Job *f = queue->jobs().at(0);
        QTRY_VERIFY_WITH_TIMEOUT(f->state().isFinished() && !f->process(), kWait);
        // Width 0 keeps w and n waiting.
        queue->setConcurrency(0);
        queue->add({m_fx->video(QStringLiteral("w.mp4")), m_fx->video(QStringLiteral("n.mp4"))}, {});
        queue->cancel(queue->jobs().at(1));  // waiting: cancelled and finished at once
        QCOMPARE(queue->jobs().at(1)->state(), JobState::cancelled());
        QCOMPARE(queue->jobs().size(), 3);

        // clearFailed drops f, then clearHistory drops the cancelled w, leaving only the waiting
        // n; the history file ends up empty.
        queue->clearFailed();
        QCOMPARE(queue->jobs().size(), 2);  // the duplicate stop went too
        queue->clearHistory();
        QCOMPARE(queue->jobs().size(), 1);
        QCOMPARE(queue->jobs().first()->state(), JobState::waiting());
        queue->flushSaves();
        QVERIFY(History::load().isEmpty());
    }

    void cancelAllWithWaitingJobs()
    {
        // Both jobs come from the pending file and start as waiting jobs.
        Pending::save({{QUuid::createUuid(), QStringLiteral("https://e.com/1"), QString(), {}, QString()},
                       {QUuid::createUuid(), QStringLiteral("https://e.com/2"), QString(), {}, QString()}});
        {
            auto queue = m_fx->makeQueue();
            // Cancelling waiting jobs finishes them at once, with a finish time and a history
            // record each.
            queue->cancelAll();
            for (const Job *job : queue->jobs()) {
                QCOMPARE(job->state(), JobState::cancelled());
                QVERIFY(job->finishedAt().isValid());
            }
            queue->flushSaves();
            QCOMPARE(History::load().size(), 2);
            QCOMPARE(Pending::load().size(), 2);  // rewritten only at the next pending save
        }
        // Each id is in both files; the history record wins, so the jobs come back cancelled and
        // not waiting.
        auto next = m_fx->makeQueue();
        QCOMPARE(next->jobs().size(), 2);
        for (const Job *job : next->jobs())
            QCOMPARE(job->state(), JobState::cancelled());
    }

    // ordered puts waiting jobs first, then finished jobs with the newest finish first, and a
    // finished job without a finish time last.
    void displayOrder()
    {
        auto queue = m_fx->makeQueue();
        queue->setConcurrency(0);
        // The text is split into four link jobs that stay waiting at width 0.
        queue->add(QStringLiteral("https://e.com/1 https://e.com/2 https://e.com/3 https://e.com/4"), QString(), {});
        const QList<Job *> jobs = queue->jobs();
        const QDateTime today = QDateTime::currentDateTimeUtc();
        jobs[0]->setState(JobState::done(QString()));
        jobs[0]->setFinishedAt(today.addSecs(-3600));
        jobs[1]->setState(JobState::cancelled());  // no finish time
        jobs[3]->setState(JobState::failed(QStringLiteral("x")));
        jobs[3]->setFinishedAt(today);
        QCOMPARE(ids(queue->ordered()), ids({jobs[2], jobs[3], jobs[0], jobs[1]}));
    }

private:
    // Rebuilt for each test by init and destroyed by cleanup.
    std::unique_ptr<QueueFixture> m_fx;
};

QTEST_GUILESS_MAIN(QueueOpsTest)
#include "queue_ops_test.moc"
