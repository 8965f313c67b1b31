/*
 * Runs real queue jobs against scripted fake encoder processes from QueueFixture and checks how
 * each run ends: how exits, events and stderr are judged, which command line and environment the
 * encoder gets, and how cancels, signals and launch failures show up on the job. The script for a
 * video is set before the queue is made and the job added, because adding a job starts its
 * encoder. Tests wait for both a finished state and a released process, since a state can settle
 * while the child still runs. init and cleanup give each function and each data row a fresh
 * fixture, so scripts, settings and the inhibition counter do not carry over.
 */
#include "uploader/core/encoder_command.h"
#include "uploader/core/history.h"
#include "uploader/core/testing/queue_fixture.h"

#include <QJsonArray>
#include <QSettings>
#include <QSignalSpy>

using namespace tavo::test;

namespace {

// Timeout in milliseconds for every QTRY wait on a child process: 15 seconds.
constexpr int kWait = 15000;

}  // namespace

class RunDriverTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and before each of its data rows, so each row gets its own
    // home, scripts and counters.
    void init() { m_fx = std::make_unique<QueueFixture>(); }
    // Dropping the fixture before the next init keeps one row's files and settings out of the next
    // row.
    void cleanup() { m_fx.reset(); }

    // Each script ends one job; the state shows how the exit was judged.
    void exitJudgement_data()
    {
        // Each script entry is one step for the fake encoder to carry out in order.
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<JobState>("state");
        // Only a done event makes a job done; the vid in the event becomes the done state's value.
        QTest::newRow("done") << QStringList{"out {\"event\":\"done\",\"vid\":\"v1\",\"title\":\"t\"}", "exit 0"}
                              << JobState::done(QStringLiteral("v1"));
        // A clean exit code alone is not success: with no done event the job fails with the
        // generic exit text carrying the code 0.
        QTest::newRow("exit 0 without done")
            << QStringList{"exit 0"} << JobState::failed(QStringLiteral("转码程序异常退出（0）"));
        // The message of an error event becomes the reason even though stderr also has text and
        // the exit code is nonzero.
        QTest::newRow("error event wins over stderr")
            << QStringList{"out {\"event\":\"error\",\"msg\":\"读不了文件\"}", "err usage text", "exit 1"}
            << JobState::failed(QStringLiteral("读不了文件"));
        // Stderr is 100 copies of a 10-character block followed by two lines written as "err ";
        // the expected reason is exactly 30 copies, 300 characters, so only a tail of stderr
        // becomes the reason and the two trailing lines add nothing to it.
        QTest::newRow("stderr tail") << QStringList{"errrepeat 100 0123456789", "err ", "err ", "exit 2"}
                                     << JobState::failed(QString(QStringLiteral("0123456789")).repeated(30));
        // With no event and no stderr, the reason is the generic text with the exit code, here 2.
        QTest::newRow("exit 2 silent") << QStringList{"exit 2"}
                                       << JobState::failed(QStringLiteral("转码程序异常退出（2）"));
        // Stderr that the row name says is not UTF-8 is not used as the reason; the generic text
        // with code 3 is.
        QTest::newRow("stderr not UTF-8")
            << QStringList{"errhex 41ff42", "exit 3"} << JobState::failed(QStringLiteral("转码程序异常退出（3）"));
        // Exit code 5 has its own fixed duplicate reason rather than the generic exit text.
        QTest::newRow("exit 5") << QStringList{"exit 5"}
                                << JobState::failed(QStringLiteral(
                                       "重复，已自动停止（别的电脑正在处理同一部，或影片库里已经有了）"));
        // A paused event followed by exit 130 counts as cancelled even though nobody called
        // cancel.
        QTest::newRow("paused and 130 unasked")
            << QStringList{"out {\"event\":\"paused\"}", "exit 130"} << JobState::cancelled();
        // A death by signal 11 with empty stderr names the signal, SIGSEGV, in the reason.
        QTest::newRow("crash without stderr")
            << QStringList{"die 11"} << JobState::failed(QStringLiteral("转码程序异常退出（信号 SIGSEGV）"));
        // When stderr has text, that text is the reason instead of the signal name.
        QTest::newRow("crash with stderr")
            << QStringList{"err panic: boom", "die 9"} << JobState::failed(QStringLiteral("panic: boom"));
        // Lines that are not JSON objects are skipped; raw writes no line end, so the title event
        // split across two writes 50 ms apart is joined into one line; the unfinished raw fragment
        // left at exit does not undo the done state.
        QTest::newRow("garbage and split lines") << QStringList{"out garbage",
                                                                "out [1,2]",
                                                                "raw {\"event\":\"ti",
                                                                "sleep 50",
                                                                "out tle\",\"title\":\"新标题\"}",
                                                                "out {\"event\":\"done\",\"vid\":\"v\"}",
                                                                "raw {\"event\""}
                                                 << JobState::done(QStringLiteral("v"));
    }
    // Shared by every exitJudgement row; the script is keyed by the video's file name.
    void exitJudgement()
    {
        QFETCH(QStringList, script);
        QFETCH(JobState, state);
        m_fx->script(QStringLiteral("a.mp4"), script);
        auto queue = m_fx->makeQueue();
        queue->add({m_fx->video(QStringLiteral("a.mp4"))}, {});
        Job *job = QueueFixture::find(*queue, QStringLiteral("a.mp4"));
        QVERIFY(job);
        // Waiting for both conditions makes the state checked the final one and the child gone.
        QTRY_VERIFY_WITH_TIMEOUT(job->state().isFinished() && !job->process(), kWait);
        QCOMPARE(job->state(), state);
        // Every finished job, whatever its outcome, carries a valid finish time.
        QVERIFY(job->finishedAt().isValid());
        // The inhibition count goes back to zero, so each ended run gave up what it held while
        // running.
        QCOMPARE(*m_fx->inhibitions, 0);
    }

    // A job that fails in its transcode keeps no time left, on its card or in its history record.
    void failureDropsTimeLeft_data()
    {
        QTest::addColumn<QStringList>("ending");
        QTest::newRow("error event") << QStringList{"out {\"event\":\"error\",\"msg\":\"磁盘满了\"}", "exit 1"};
        QTest::newRow("exit with stderr") << QStringList{"err No space left on device", "exit 1"};
    }
    void failureDropsTimeLeft()
    {
        QFETCH(QStringList, ending);
        // Two progress points in the transcode stage produce a time-left estimate; waitfile then
        // holds the child until the test releases "go", so the estimate is on the card when the
        // failure arrives.
        m_fx->script(QStringLiteral("a.mp4"),
                     QStringList{"out {\"event\":\"stage\",\"stage\":\"transcode\"}",
                                 "out {\"event\":\"progress\",\"stage\":\"transcode\",\"p\":0.1}", "sleep 300",
                                 "out {\"event\":\"progress\",\"stage\":\"transcode\",\"p\":0.5}", "waitfile go"} +
                         ending);
        auto queue = m_fx->makeQueue();
        queue->add({m_fx->video(QStringLiteral("a.mp4"))}, {});
        Job *job = QueueFixture::find(*queue, QStringLiteral("a.mp4"));
        // The estimate is checked before release; without it the later empty detail would prove
        // nothing.
        QTRY_VERIFY_WITH_TIMEOUT(job->detail().startsWith(QStringLiteral("剩余约 ")), kWait);
        m_fx->release(QStringLiteral("go"));
        QTRY_VERIFY_WITH_TIMEOUT(job->state().isFinished() && !job->process(), kWait);
        QCOMPARE(job->state().kind(), JobState::Failed);
        // After the failure the card's detail is empty instead of the last estimate.
        QCOMPARE(job->detail(), QString());
        // Saves are queued, so they are flushed before the history file is read back.
        queue->flushSaves();
        // Record 0 is taken as this job's history record; value(0) gives an empty record if none
        // was saved.
        QCOMPARE(History::load().value(0).detail, QString());
    }

    void titleFromEventFillsOnlyEmptyTitle()
    {
        // The "default" script serves any job with no script of its own, such as this link job;
        // "wait" keeps the child running until it is cancelled.
        m_fx->script(QStringLiteral("default"), {"out {\"event\":\"title\",\"title\":\"链接标题\"}", "wait"});
        auto queue = m_fx->makeQueue();
        // The text holds one link, so add reports one job added.
        QCOMPARE(queue->add(QStringLiteral("看 https://example.com/watch?v=1"), QString(), {}), 1);
        Job *job = queue->jobs().first();
        // The title comes from the title event because the link job started with an empty title.
        QTRY_COMPARE_WITH_TIMEOUT(job->title(), QStringLiteral("链接标题"), kWait);
        // Cancelling ends the waiting child before the fixture is torn down.
        queue->cancel(job);
        QTRY_COMPARE_WITH_TIMEOUT(job->state(), JobState::cancelled(), kWait);
    }

    void commandLineAndEnvironment()
    {
        // The stored remote id and name become the --client-id and --client-name flags below.
        QSettings().setValue(QStringLiteral("remote.id"), QStringLiteral("abcdefgh"));
        QSettings().setValue(QStringLiteral("remote.name"), QStringLiteral("剪辑室"));
        // TAVO_SESSION is set in this process so the test can show the queue's session replaces
        // it; TAVO_TEST_MARK shows other variables still reach the child.
        qputenv("TAVO_SESSION", "inherited");
        qputenv("TAVO_TEST_MARK", "kept");
        // A file name starting with a dash shows that the path goes after "--" and cannot be read
        // as an option.
        m_fx->script(QStringLiteral("-x.mkv"), {"exit 0"});
        JobOptions options = QueueFixture::series(QStringLiteral("剧"), 2, 7);
        // The quote inside the profile comes out JSON-escaped inside the --profile object.
        options.profile = QStringLiteral("orig\"inal");
        options.watermark = true;
        options.preset = QStringLiteral("fast");
        options.posterPath = QStringLiteral("/p/海报.jpg");
        options.categoryID = 12;
        auto queue = m_fx->makeQueue();
        queue->setServer(QStringLiteral("https://tavo.example"));
        // The session holds a space and a semicolon; it must reach the child only through its
        // environment.
        queue->setSession(QStringLiteral("tok en;1"));
        queue->add({m_fx->video(QStringLiteral("-x.mkv"))}, options);
        Job *job = queue->jobs().first();
        QTRY_VERIFY_WITH_TIMEOUT(job->state().isFinished(), kWait);

        // The fake encoder records the argv and environment it was started with, as JSON.
        const QJsonObject record = m_fx->recorded(QStringLiteral("-x.mkv"));
        const QStringList argv = record.value(QStringLiteral("argv")).toVariant().toStringList();
        // The flags are compared as a whole list, so their order is checked too; the title "-x" is
        // the file name without its extension.
        const QStringList expected = {
            QStringLiteral("run"),
            QStringLiteral("--server=https://tavo.example"),
            QStringLiteral("--title=-x"),
            QStringLiteral("--category=12"),
            QStringLiteral("--profile={\"mode\":\"orig\\\"inal\"}"),
            QStringLiteral("--watermark"),
            QStringLiteral("--series=剧"),
            QStringLiteral("--season=2"),
            QStringLiteral("--episode=7"),
            QStringLiteral("--preset=fast"),
            QStringLiteral("--client-id=abcdefgh"),
            QStringLiteral("--client-name=剪辑室"),
            QStringLiteral("--poster=/p/海报.jpg"),
            QStringLiteral("--work=") + m_fx->home.work(),
            QStringLiteral("--"),
            m_fx->videos() + QStringLiteral("/-x.mkv"),
        };
        QCOMPARE(argv, expected);
        const QJsonObject env = record.value(QStringLiteral("env")).toObject();
        QCOMPARE(env.value(QStringLiteral("TAVO_SESSION")).toString(), QStringLiteral("tok en;1"));
        QCOMPARE(env.value(QStringLiteral("TAVO_TEST_MARK")).toString(), QStringLiteral("kept"));
        // The session text appears nowhere on the command line.
        QVERIFY(!argv.join(QLatin1Char(' ')).contains(QStringLiteral("tok en")));
        // Unset so later tests do not inherit these variables.
        qunsetenv("TAVO_SESSION");
        qunsetenv("TAVO_TEST_MARK");
    }

    void optionalFlags_data()
    {
        QTest::addColumn<JobOptions>("options");
        QTest::addColumn<QString>("remoteId");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // With default options only --category=0 appears; a seven-character remote id gives no
        // --client-id, while the eight-character id in the next row does.
        QTest::newRow("defaults") << JobOptions() << "1234567" << QStringList{"--category=0"}
                                  << QStringList{"--profile", "--watermark", "--series", "--season", "--episode",
                                                 "--preset",  "--client-id", "--poster", "--referer"};
        // Season 0 is still passed; an episode that is nullopt gives no --episode flag.
        QTest::newRow("series season 0 no episode")
            << QueueFixture::series(QStringLiteral("S"), 0, std::nullopt) << "12345678"
            << QStringList{"--series=S", "--season=0", "--client-id=12345678"} << QStringList{"--episode"};
        // Episode 0 is left out just as a missing episode is.
        QTest::newRow("episode 0") << QueueFixture::series(QStringLiteral("S"), 1, 0) << ""
                                   << QStringList{"--series=S", "--season=1"} << QStringList{"--episode"};
        // Without a series name, season and episode are dropped even though both are set.
        QTest::newRow("no series") << QueueFixture::series(QString(), 3, 4) << "" << QStringList{}
                                   << QStringList{"--series", "--season", "--episode"};
        // An explicitly empty poster path gives no --poster flag.
        JobOptions emptyPoster;
        emptyPoster.posterPath = QString();
        QTest::newRow("empty poster") << emptyPoster << "" << QStringList{} << QStringList{"--poster"};
    }
    void optionalFlags()
    {
        QFETCH(JobOptions, options);
        QFETCH(QString, remoteId);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QSettings().setValue(QStringLiteral("remote.id"), remoteId);
        // The job is built directly, with no queue and no child, so the arguments are checked
        // without launching anything.
        const Job job(QStringLiteral("file:///v/a.mp4"), options, QString(), QUuid::createUuid());
        const QStringList args = EncoderCommand::arguments(job, QString());
        for (const QString &flag : present)
            QVERIFY2(args.contains(flag), qPrintable(flag));
        // Absent flags are matched by prefix, so "--profile" also catches "--profile=" with any
        // value.
        for (const QString &flag : absent) {
            for (const QString &arg : args)
                QVERIFY2(!arg.startsWith(flag), qPrintable(arg));
        }
    }

    void linkArguments()
    {
        // An empty remote name is stored, not removed.
        QSettings().setValue(QStringLiteral("remote.name"), QString());
        // A link with an uppercase scheme is still taken as a link: the title comes out empty and
        // the link is the last argument, unchanged.
        const Job job(QStringLiteral("HTTPS://Example.com/a?b=1#c"), {}, QStringLiteral("https://ref.example/p"),
                      QUuid::createUuid());
        const QStringList args = EncoderCommand::arguments(job, QString());
        QVERIFY(args.contains(QStringLiteral("--title=")));
        QVERIFY(args.contains(QStringLiteral("--client-name=")));  // a stored empty name is passed as it is
        // The referer given when the job was made is passed as its own flag.
        QVERIFY(args.contains(QStringLiteral("--referer=https://ref.example/p")));
        QCOMPARE(args.last(), QStringLiteral("HTTPS://Example.com/a?b=1#c"));
    }

    void missingEncoderFailsEveryJob()
    {
        auto queue = m_fx->makeQueue();
        // An ordinary file in the videos folder stands for an encoder path that exists but cannot
        // be run.
        const QString notExecutable = m_fx->videos() + QStringLiteral("/plain.txt");
        QFile(notExecutable).open(QIODevice::WriteOnly);
        // Each encoder path adds two jobs; path.right(3) keeps their names apart, e.g. "der" from
        // the first path gives ader.mp4 and bder.mp4, "txt" from the second gives atxt.mp4 and
        // btxt.mp4.
        for (const QByteArray &path : {QByteArray("/nonexistent/tavo-encoder"), notExecutable.toUtf8()}) {
            qputenv("TAVO_ENCODER", path);
            queue->add({m_fx->video(QStringLiteral("a") + path.right(3) + QStringLiteral(".mp4")),
                        m_fx->video(QStringLiteral("b") + path.right(3) + QStringLiteral(".mp4"))},
                       {});
        }
        // No waiting: all four jobs have already failed when add returns.
        QCOMPARE(queue->jobs().size(), 4);
        for (const Job *job : queue->jobs()) {
            QCOMPARE(job->state(), JobState::failed(QStringLiteral("找不到转码程序，请重新安装")));
            // A job that never started shows no stage.
            QCOMPARE(job->stage(), QString());
        }
    }

    void launchFailure()
    {
        // The broken encoder is there but cannot be launched, so the failure comes from starting
        // the process rather than from its exit.
        m_fx->useBrokenEncoder();
        auto queue = m_fx->makeQueue();
        queue->add({m_fx->video(QStringLiteral("a.mp4"))}, {});
        Job *job = queue->jobs().first();
        // Checked at once after add: the launch failure is set on the job before add returns.
        QCOMPARE(job->state().kind(), JobState::Failed);
        // The system's reason in Chinese, not Qt's English "execve: Exec format error".
        QCOMPARE(job->state().reason(), QStringLiteral("启动转码程序失败：不是可以执行的程序格式"));
        // After a failed launch the job keeps no process.
        QVERIFY(!job->process());
    }

    void cancelSendsInterrupt()
    {
        m_fx->script(QStringLiteral("a.mp4"), {"out {\"event\":\"stage\",\"stage\":\"transcode\"}", "wait"});
        auto queue = m_fx->makeQueue();
        queue->add({m_fx->video(QStringLiteral("a.mp4"))}, {});
        Job *job = queue->jobs().first();
        // The stage shown is the translated label of the transcode event, not its key.
        QTRY_COMPARE_WITH_TIMEOUT(job->stage(), QStringLiteral("转码"), kWait);
        // A running job holds one inhibition.
        QCOMPARE(*m_fx->inhibitions, 1);
        queue->cancel(job);
        // Cancel only changes the stage label and asks the child to stop; the state stays running
        // until the child exits.
        QCOMPARE(job->stage(), QStringLiteral("正在取消"));
        QCOMPARE(job->state(), JobState::running());  // the encoder decides
        QTRY_VERIFY_WITH_TIMEOUT(!job->process(), kWait);
        QCOMPARE(job->state(), JobState::cancelled());
        // The inhibition is given back once the child is gone.
        QCOMPARE(*m_fx->inhibitions, 0);
    }

    // A child that ignores SIGINT and then dies by a signal was still cancelled by the user;
    // the same death unasked is a failure.
    void signalDeathAfterCancel_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<JobState>("state");
        QTest::newRow("asked") << true << JobState::cancelled();
        QTest::newRow("unasked") << false << JobState::failed(QStringLiteral("转码程序异常退出（信号 SIGKILL）"));
    }
    void signalDeathAfterCancel()
    {
        QFETCH(bool, cancel);
        QFETCH(JobState, state);
        // "ignore" makes the child ignore SIGINT, so a cancel cannot end it; it then dies by
        // signal 9 once the test releases "go".
        m_fx->script(QStringLiteral("a.mp4"),
                     {"ignore", "out {\"event\":\"stage\",\"stage\":\"upload\"}", "waitfile go", "die 9"});
        auto queue = m_fx->makeQueue();
        queue->add({m_fx->video(QStringLiteral("a.mp4"))}, {});
        Job *job = queue->jobs().first();
        // stageKey is the raw stage name from the event, unlike the translated stage label.
        QTRY_COMPARE_WITH_TIMEOUT(job->stageKey(), QStringLiteral("upload"), kWait);
        // In the asked row the cancel is sent while the child still waits, so the later signal
        // death follows a cancel request.
        if (cancel)
            queue->cancel(job);
        m_fx->release(QStringLiteral("go"));
        QTRY_VERIFY_WITH_TIMEOUT(!job->process(), kWait);
        QCOMPARE(job->state(), state);
    }

    // The encoder goes on after a duplicate renewal: the job fails at once and frees its slot,
    // and a later done still wins.
    void duplicateThenDone()
    {
        // After the duplicate event the child keeps running and waits for "go" before it reports
        // done.
        m_fx->script(QStringLiteral("a.mp4"), {"out {\"event\":\"duplicate\",\"kind\":\"k\",\"msg\":\"别处在做\"}",
                                               "waitfile go", "out {\"event\":\"done\",\"vid\":\"v7\"}"});
        // b waits for ever, so it starts only once a's slot is free.
        m_fx->script(QStringLiteral("b.mp4"), {"wait"});
        auto queue = m_fx->makeQueue();
        queue->add({m_fx->video(QStringLiteral("a.mp4")), m_fx->video(QStringLiteral("b.mp4"))}, {});
        Job *a = QueueFixture::find(*queue, QStringLiteral("a.mp4"));
        Job *b = QueueFixture::find(*queue, QStringLiteral("b.mp4"));
        // The duplicate event fails a at once, with the event's message added to the fixed
        // duplicate text.
        QTRY_COMPARE_WITH_TIMEOUT(a->state(), JobState::failed(QStringLiteral("重复，已自动停止：别处在做")), kWait);
        // The failed job still has its child.
        QVERIFY(a->process());
        QCOMPARE(queue->running(), 0);  // the failed job no longer holds the slot
        m_fx->release(QStringLiteral("go"));
        // The done event that comes later replaces the failed state.
        QTRY_COMPARE_WITH_TIMEOUT(a->state(), JobState::done(QStringLiteral("v7")), kWait);
        // b starts because a's failure freed the slot.
        QTRY_COMPARE_WITH_TIMEOUT(b->state(), JobState::running(), kWait);
        // b is cancelled so its child ends before teardown.
        queue->cancel(b);
        QTRY_VERIFY_WITH_TIMEOUT(!b->process(), kWait);
    }

    void expiredLoginCallsBack()
    {
        // The error event carries the login-expired message and the child exits with 1.
        m_fx->script(QStringLiteral("a.mp4"),
                     {"out {\"event\":\"error\",\"msg\":\"登录已过期，请重新登录\"}", "exit 1"});
        auto queue = m_fx->makeQueue();
        int calls = 0;
        // The callback counts how often the queue reports an expired session.
        queue->setOnSessionExpired([&] { ++calls; });
        queue->add({m_fx->video(QStringLiteral("a.mp4"))}, {});
        Job *job = queue->jobs().first();
        QTRY_VERIFY_WITH_TIMEOUT(!job->process(), kWait);
        QCOMPARE(job->state(), JobState::failed(QStringLiteral("登录已过期，请重新登录")));
        // One expired-session error triggers exactly one callback.
        QCOMPARE(calls, 1);
    }

private:
    // Made in init and dropped in cleanup for each test function and each data row.
    std::unique_ptr<QueueFixture> m_fx;
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(RunDriverTest)
#include "run_driver_test.moc"
