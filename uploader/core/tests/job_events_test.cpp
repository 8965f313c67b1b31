/*
 * Checks how a job reacts to the helper process's output: LineBuffer cuts the raw byte stream into
 * lines, and JobEvents::apply reads each line as a JSON event and updates the Job. apply returns
 * Finished or SessionExpired for events that end the job and None for everything else, including
 * lines it ignores. Each slot starts from a running job made in init, and some slots move the
 * stage start time back to stand in for elapsed time, since elapsed time drives speeds and
 * time-left estimates.
 */
#include "uploader/core/job.h"
#include "uploader/core/job_events.h"
#include "uploader/core/line_buffer.h"

#include <QSignalSpy>
#include <QTest>

using Outcome = JobEvents::Outcome;

namespace {

// Test JSON written with single quotes, which moc reads more easily than raw strings.
QByteArray q(const char *text) { return QByteArray(text).replace('\'', '"'); }

}  // namespace

class JobEventsTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A fresh job for each slot, with a new id, so no state carries over from one slot to the
        // next.
        m_job = std::make_unique<Job>(QStringLiteral("https://example.com/v"), JobOptions(), QString(),
                                      QUuid::createUuid());
        // Running matters because a duplicate event only stops a running job; see endingEvents.
        m_job->setState(JobState::running());
    }

    void lineCutting()
    {
        LineBuffer buffer;
        // Lines end at \n only; the trailing thr stays in the buffer until its newline arrives.
        QCOMPARE(buffer.append("one\ntwo\nthr"), QList<QByteArray>({"one", "two"}));
        // A \r before the newline is kept, and an empty line is still returned as a line.
        QCOMPARE(buffer.append("ee\r\n\n"), QList<QByteArray>({"three\r", ""}));
        // A character split across chunks is whole once its line is.
        QCOMPARE(buffer.append("\xe4\xb8"), QList<QByteArray>());
        QCOMPARE(buffer.append("\xad\n"), QList<QByteArray>({"\xe4\xb8\xad"}));
    }

    void overlongLineDropped()
    {
        // A buffer limited to 8 bytes; the first 7 fit and wait for a newline.
        LineBuffer buffer(8);
        QCOMPARE(buffer.append("0123456"), QList<QByteArray>());
        // The held bytes grow to 13, over the limit, so the whole line so far is thrown away.
        QCOMPARE(buffer.append("789abc"), QList<QByteArray>());
        QVERIFY(buffer.data().isEmpty());
        // The rest of the long line is dropped with it; the next line is whole.
        QCOMPARE(buffer.append("def\nok\n"), QList<QByteArray>({"ok"}));
        // Ten bytes with their newline in the same chunk are still over the limit and are dropped.
        QCOMPARE(buffer.append("0123456789\nok\n"), QList<QByteArray>({"ok"}));
    }

    void ignoredLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("{not json");
        QTest::newRow("array") << q("['event']");
        QTest::newRow("event not text") << q("{'event':1}");
        // An event name that is unknown, like registered or paused, is ignored even when it
        // carries a vid.
        QTest::newRow("unknown event") << q("{'event':'registered','vid':'x'}");
        QTest::newRow("paused") << q("{'event':'paused'}");
        // Event names are matched exactly, so Done is not done.
        QTest::newRow("case differs") << q("{'event':'Done'}");
    }
    void ignoredLines()
    {
        QFETCH(QByteArray, line);
        QSignalSpy spy(m_job.get(), &Job::changed);
        QCOMPARE(JobEvents::apply(*m_job, line), Outcome::None);
        // An ignored line emits no changed signal at all, not just no state change.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(m_job->state(), JobState::running());
    }

    void stageEvents()
    {
        m_job->setStageKey(QStringLiteral("download"));
        m_job->setSpeed(QStringLiteral("1 MB/s"));
        m_job->setDetail(QStringLiteral("接着上传剩下的文件"));
        m_job->setProgress(0.5);
        // A stage event clears speed, detail and progress and stamps a new stage start time.
        JobEvents::apply(*m_job, q("{'event':'stage','stage':'config'}"));
        QCOMPARE(m_job->stage(), QStringLiteral("读取设置"));
        // The existing comment covers config; the label here comes from a table of known stages.
        QCOMPARE(m_job->stageKey(), QStringLiteral("download"));  // config only changes the label
        QCOMPARE(m_job->speed(), QString());
        QCOMPARE(m_job->detail(), QString());
        QCOMPARE(m_job->progress(), 0.0);
        QVERIFY(m_job->stageStartedAt().isValid());

        m_job->setDetail(QStringLiteral("接着上传剩下的文件"));
        JobEvents::apply(*m_job, q("{'event':'stage','stage':'upload'}"));
        // The upload stage is known too, and both its label and its key change.
        QCOMPARE(m_job->stage(), QStringLiteral("上传"));
        QCOMPARE(m_job->stageKey(), QStringLiteral("upload"));
        // Upload left this detail in place, while config above cleared the same text.
        QCOMPARE(m_job->detail(), QStringLiteral("接着上传剩下的文件"));

        JobEvents::apply(*m_job, q("{'event':'stage','stage':'mystery'}"));
        // An unknown stage shows its raw name as the label and leaves the key as it was.
        QCOMPARE(m_job->stage(), QStringLiteral("mystery"));
        QCOMPARE(m_job->stageKey(), QStringLiteral("upload"));
    }

    void progressEvents_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("secondsIntoStage");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("speed");
        // Sizes use units of 1000: 1500000 bytes is 1.5 MB, and a speed of 2000 is 2 KB/s.
        QTest::newRow("download with total")
            << q("{'event':'progress','stage':'download','bytes':1500000,'total_bytes':3000000,'speed':2000,'p':0.5}")
            << 0 << "1.5 MB / 3 MB"
            << "2 KB/s";
        // Without total_bytes only the byte count is shown; a speed of 0 leaves the old speed.
        QTest::newRow("download without total, speed 0")
            << q("{'event':'progress','stage':'download','bytes':999,'speed':0}") << 0 << "已下载 999 字节"
            << "old";
        // One second into the stage gives no upload speed yet, so the old one stays.
        QTest::newRow("upload early keeps speed")
            << q("{'event':'progress','stage':'upload','bytes':1000,'total_bytes':2000,'p':0.5}") << 1 << "1 KB / 2 KB"
            << "old";
        // The upload speed is an average over the stage: 10000000 bytes in 10 s is 1 MB/s.
        QTest::newRow("upload average speed")
            << q("{'event':'progress','stage':'upload','bytes':10000000,'total_bytes':20000000,'p':0.5}") << 10
            << "10 MB / 20 MB"
            << "1 MB/s";
        // Half done after 60 s leaves about 60 s more, shown as 1 分 0 秒.
        QTest::newRow("transcode remaining")
            << q("{'event':'progress','stage':'transcode','p':0.5}") << 60 << "剩余约 1 分 0 秒"
            << "old";
        // At p 0.02 no estimate is made and the old detail stays.
        QTest::newRow("transcode at 0.02 keeps detail")
            << q("{'event':'progress','stage':'transcode','p':0.02}") << 60 << "old"
            << "old";
        // 1e999 reads as infinity and is treated as if p were missing.
        QTest::newRow("infinite progress is absent")
            << q("{'event':'progress','stage':'transcode','p':1e999}") << 60 << "old"
            << "old";
        // bytes given as a string is not a number, so the detail falls back to the time left from
        // p.
        QTest::newRow("download bytes not a number")
            << q("{'event':'progress','stage':'download','bytes':'9','p':0.5}") << 60 << "剩余约 1 分 0 秒"
            << "old";
    }
    void progressEvents()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, secondsIntoStage);
        QFETCH(QString, detail);
        QFETCH(QString, speed);
        m_job->setDetail(QStringLiteral("old"));
        m_job->setSpeed(QStringLiteral("old"));
        // The stage start is moved back by secondsIntoStage, so apply sees that much time gone.
        m_job->setStageStartedAt(QDateTime::currentDateTimeUtc().addSecs(-secondsIntoStage));
        QCOMPARE(JobEvents::apply(*m_job, line), Outcome::None);
        QCOMPARE(m_job->detail(), detail);
        QCOMPARE(m_job->speed(), speed);
    }

    // A resumed encode picks up part-way: the time left follows the rate of this run, from its first report on.
    void remainingAfterResume()
    {
        JobEvents::apply(*m_job, q("{'event':'stage','stage':'transcode'}"));
        JobEvents::apply(*m_job, q("{'event':'resume','phase':'transcode','segments':40}"));
        JobEvents::apply(*m_job, q("{'event':'progress','stage':'transcode','p':0.2}"));
        // The first report after a resume shows the resume text, not an estimate.
        QCOMPARE(m_job->detail(), QStringLiteral("从上次中断处接着转码（已有 40 段）"));
        // 30 s later, 0.22 more done: 0.58 left at that rate.
        m_job->setStageStartedAt(m_job->stageStartedAt().addSecs(-30));
        JobEvents::apply(*m_job, q("{'event':'progress','stage':'transcode','p':0.42}"));
        // 0.58 left at 0.22 per 30 s is 0.58 × 30 / 0.22 ≈ 79 s, that is 1 分 19 秒.
        QCOMPARE(m_job->detail(), QStringLiteral("剩余约 1 分 19 秒"));
        // The next stage counts from its own start again.
        JobEvents::apply(*m_job, q("{'event':'stage','stage':'verify'}"));
        m_job->setStageStartedAt(m_job->stageStartedAt().addSecs(-10));
        JobEvents::apply(*m_job, q("{'event':'progress','stage':'verify','p':0.5}"));
        // Half done in the new stage's 10 s leaves 10 s more; the transcode rate is not carried
        // over.
        QCOMPARE(m_job->detail(), QStringLiteral("剩余约 10 秒"));
    }

    void infoEvents()
    {
        JobEvents::apply(*m_job, q("{'event':'title','title':'片名'}"));
        QCOMPARE(m_job->title(), QStringLiteral("片名"));
        JobEvents::apply(*m_job, q("{'event':'title','title':'别的'}"));
        QCOMPARE(m_job->title(), QStringLiteral("片名"));  // only an empty title is filled

        JobEvents::apply(*m_job, q("{'event':'log','msg':'a\\u003cb'}"));
        QCOMPARE(m_job->detail(), QStringLiteral("a<b"));
        // The missing count fills in the retry text.
        JobEvents::apply(*m_job, q("{'event':'retry','missing':3}"));
        QCOMPARE(m_job->detail(), QStringLiteral("补传 3 个文件"));
        JobEvents::apply(*m_job, q("{'event':'resume','phase':'transcode','segments':12}"));
        QCOMPARE(m_job->detail(), QStringLiteral("从上次中断处接着转码（已有 12 段）"));
        JobEvents::apply(*m_job, q("{'event':'resume','phase':'upload','vid':'v'}"));
        QCOMPARE(m_job->detail(), QStringLiteral("接着上传剩下的文件"));

        // Renditions that are not text, like the 3, are skipped, and the rest are joined with 、.
        JobEvents::apply(*m_job, q("{'event':'encoded','renditions':['1080p 1920x1080','720p 1280x720',3],"
                                   "'files':9,'bytes':123456789.9,'duration':61.5}"));
        QCOMPARE(m_job->detail(), QStringLiteral("1080p 1920x1080、720p 1280x720"));
        // The fractional byte count is cut down to a whole number: 123456789.9 becomes 123456789.
        QCOMPARE(m_job->outBytes(), 123456789);
        QCOMPARE(m_job->duration(), 61.5);
        JobEvents::apply(*m_job, q("{'event':'encoded','bytes':1e300}"));
        QCOMPARE(m_job->outBytes(), 0);  // beyond 64 bits counts as absent

        JobEvents::apply(*m_job, q("{'event':'warn','msg':'海报没有传上去'}"));
        // A warn event fills the warning field; done below adds the warning to the detail.
        QCOMPARE(m_job->warning(), QStringLiteral("海报没有传上去"));
    }

    void done()
    {
        m_job->setStartedAt(QDateTime::currentDateTimeUtc().addSecs(-75));
        m_job->setWarning(QStringLiteral("注意"));
        // done returns Finished and moves the job to done with the given vid.
        QCOMPARE(JobEvents::apply(*m_job, q("{'event':'done','vid':'v42','title':'t'}")), Outcome::Finished);
        QCOMPARE(m_job->state(), JobState::done(QStringLiteral("v42")));
        QCOMPARE(m_job->progress(), 1.0);
        QCOMPARE(m_job->stage(), QStringLiteral("完成"));
        QCOMPARE(m_job->stageKey(), QStringLiteral("done"));
        // 75 s is 1 分 15 秒; only the start is checked, so a second passing during the run does not
        // fail the slot.
        QVERIFY(m_job->detail().startsWith(QStringLiteral("用时 1 分 1")));
        // The job's warning goes at the end of the detail, after a dot and a warning sign.
        QVERIFY(m_job->detail().endsWith(QStringLiteral("  ·  ⚠ 注意")));
    }

    // A job of less than a second took no "0 秒".
    void doneWithinASecond()
    {
        m_job->setStartedAt(QDateTime::currentDateTimeUtc().addMSecs(-300));
        JobEvents::apply(*m_job, q("{'event':'done','vid':'v43'}"));
        QCOMPARE(m_job->detail(), QStringLiteral("用时不到 1 秒"));
    }

    void endingEvents_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<JobState>("after");
        // States go into the before column as plain ints and are turned back into a start state in
        // endingEvents.
        const int running = JobState::Running;
        const int failed = JobState::Failed;
        const int waiting = JobState::Waiting;
        const auto dup = JobState::failed(QStringLiteral("重复，已自动停止：别处在做"));
        QTest::newRow("duplicate while running")
            << running << q("{'event':'duplicate','kind':'k','msg':'别处在做'}") << int(Outcome::Finished) << dup;
        // A duplicate while the job waits returns None and changes nothing.
        QTest::newRow("duplicate while waiting")
            << waiting << q("{'event':'duplicate','msg':'别处在做'}") << int(Outcome::None) << JobState::waiting();
        // duplicate_stop replaces even a failed state with the duplicate failure.
        QTest::newRow("duplicate_stop in any state")
            << failed << q("{'event':'duplicate_stop','msg':'别处在做'}") << int(Outcome::Finished) << dup;
        QTest::newRow("duplicate_stop without msg")
            << running << q("{'event':'duplicate_stop'}") << int(Outcome::Finished)
            << JobState::failed(QStringLiteral("重复，已自动停止：这部影片已经有了或正在被处理"));
        // done still finishes a job that a duplicate already failed.
        QTest::newRow("done after duplicate") << failed << q("{'event':'done','vid':'v'}") << int(Outcome::Finished)
                                              << JobState::done(QStringLiteral("v"));
        QTest::newRow("cancelled") << running << q("{'event':'cancelled'}") << int(Outcome::Finished)
                                   << JobState::cancelled();
        QTest::newRow("error") << running << q("{'event':'error','msg':'磁盘满了'}") << int(Outcome::Finished)
                               << JobState::failed(QStringLiteral("磁盘满了"));
        // An error without msg fails the job with 未知错误.
        QTest::newRow("error without msg") << running << q("{'event':'error'}") << int(Outcome::Finished)
                                           << JobState::failed(QStringLiteral("未知错误"));
        // This login-expired message returns SessionExpired instead of Finished; the job still
        // fails with that message.
        QTest::newRow("expired login") << running << q("{'event':'error','msg':'登录已过期，请重新登录'}")
                                       << int(Outcome::SessionExpired)
                                       << JobState::failed(QStringLiteral("登录已过期，请重新登录"));
    }
    void endingEvents()
    {
        QFETCH(int, before);
        QFETCH(QByteArray, line);
        QFETCH(int, outcome);
        QFETCH(JobState, after);
        // Running needs no branch, since init already set it.
        if (before == JobState::Failed)
            m_job->setState(JobState::failed(QStringLiteral("earlier")));
        else if (before == JobState::Waiting)
            m_job->setState(JobState::waiting());
        QCOMPARE(int(JobEvents::apply(*m_job, line)), outcome);
        QCOMPARE(m_job->state(), after);
    }

private:
    std::unique_ptr<Job> m_job;
};

QTEST_GUILESS_MAIN(JobEventsTest)
#include "job_events_test.moc"
