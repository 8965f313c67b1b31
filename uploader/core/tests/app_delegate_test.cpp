/*
 * Tests AppDelegate's decisions about quitting and logging out, using a model restored by
 * ModelFixture and a ScriptedQuestion that answers with a set button. DelegateFixture enables the
 * remote agent on a watched folder and scripts the fake encoder to wait. It starts the requested
 * number of jobs and waits for every child to start before building the delegate, so each test
 * begins with known running work. Tests then check what was asked, whether the delegate quits or
 * logs out, and which jobs remain running, become cancelled or are saved as pending.
 */
#include "uploader/core/app_delegate.h"
#include "uploader/core/pending.h"
#include "uploader/core/testing/model_fixture.h"
#include "uploader/core/testing/scripted_question.h"

#include <QTest>
#include <csignal>

using namespace tavo::test;

namespace {

// A restored session with the remote agent running and `jobs` local jobs started.
class DelegateFixture : public ModelFixture
{
public:
    explicit DelegateFixture(int jobs)
    {
        QDir().mkpath(home.path() + QStringLiteral("/watched"));
        QSettings().setValue(QStringLiteral("remote.enabled"), true);
        QSettings().setValue(QStringLiteral("remote.folder"), home.path() + QStringLiteral("/watched"));
        // Both scripts are set to "wait", so the children keep running until they are told to end.
        script(QStringLiteral("watch"), {"wait"});
        script(QStringLiteral("default"), {"wait"});
        model = restored();
        model->queue()->setShutdownWait(5000);
        // Concurrency is at least 1, and with `jobs` slots every added job starts at once.
        model->queue()->setConcurrency(std::max(1, jobs));
        QTRY_VERIFY(model->remote()->isRunning());
        for (int i = 0; i < jobs; ++i)
            model->queue()->add({video(QStringLiteral("v%1.mp4").arg(i))}, model->options());
        QTRY_COMPARE(model->queue()->running(), jobs);
        // The children must have their signal handling in place before they are asked to end.
        QTRY_COMPARE(int(started().size()), jobs + 1);
        // The quit callback only counts quits, so the signal test can see that exactly one
        // happened.
        delegate = std::make_unique<AppDelegate>(std::make_unique<ScriptedQuestion>(question), [this] { ++quits; });
        delegate->setModel(model.get());
    }

    std::shared_ptr<ScriptedQuestion::Log> question = std::make_shared<ScriptedQuestion::Log>();
    std::unique_ptr<AppModel> model;
    std::unique_ptr<AppDelegate> delegate;
    int quits = 0;
};

}  // namespace

class AppDelegateTest : public QObject
{
    Q_OBJECT

private slots:
    void withoutModelQuitsAtOnce()
    {
        auto log = std::make_shared<ScriptedQuestion::Log>();
        AppDelegate delegate(std::make_unique<ScriptedQuestion>(log));
        // With no model there is nothing to protect, so the delegate quits without asking.
        QVERIFY(delegate.shouldTerminate());
        QVERIFY(log->asked.isEmpty());
    }

    void noRunningJobStopsRemoteWithoutAsking()
    {
        DelegateFixture f(0);
        // With no running job nothing is asked, yet quitting still stops the remote agent.
        QVERIFY(f.delegate->shouldTerminate());
        QVERIFY(f.question->asked.isEmpty());
        QVERIFY(!f.model->remote()->isRunning());
    }

    void keepRunningCancelsQuit()
    {
        DelegateFixture f(1);
        // Answer 0 picks the first button, which keeps processing, so the quit is refused.
        f.question->answer = 0;
        QVERIFY(!f.delegate->shouldTerminate());
        QCOMPARE(f.question->asked, (QStringList{QStringLiteral("还有 1 个视频正在处理"), AppDelegate::kInformative,
                                                 AppDelegate::kKeepButton, AppDelegate::kPauseButton}));
        QTest::qWait(100);
        QCOMPARE(f.model->queue()->running(), 1);
        QVERIFY(f.model->remote()->isRunning());
        // The test ends the job and the remote agent itself before the fixture goes away.
        f.model->queue()->cancelAll();
        f.model->remote()->stop();
    }

    void pauseAndQuit()
    {
        DelegateFixture f(2);
        // Answer 1 picks the pause button: both jobs stop and both are saved as pending.
        f.question->answer = 1;
        QVERIFY(f.delegate->shouldTerminate());
        QCOMPARE(f.question->asked.value(0), QStringLiteral("还有 2 个视频正在处理"));
        QCOMPARE(f.model->queue()->running(), 0);
        QVERIFY(!f.model->remote()->isRunning());
        QCOMPARE(Pending::load().size(), 2);
    }

    // Logging out cancels running jobs (their work goes): it asks first, as quitting does, and keeps them
    // on the first answer.
    // Logging out cancels the waiting jobs as well: the question counts them, alone or beside running ones.
    void logoutCountsWaitingJobs_data()
    {
        QTest::addColumn<int>("running");
        QTest::addColumn<int>("waiting");
        QTest::addColumn<QString>("message");
        QTest::newRow("waiting only") << 0 << 2 << QStringLiteral("还有 2 个视频在排队");
        QTest::newRow("running and waiting") << 1 << 2 << QStringLiteral("还有 1 个视频正在处理，2 个在排队");
    }
    void logoutCountsWaitingJobs()
    {
        QFETCH(int, running);
        QFETCH(int, waiting);
        QFETCH(QString, message);
        DelegateFixture f(running);
        // Nothing more starts: the rest wait.
        f.model->queue()->setConcurrency(running);
        for (int i = 0; i < waiting; ++i)
            f.model->queue()->add({f.video(QStringLiteral("w%1.mp4").arg(i))}, f.model->options());
        QCOMPARE(f.model->queue()->running(), running);
        f.question->answer = 0;
        QVERIFY(!f.delegate->requestLogout());
        QCOMPARE(f.question->asked.value(0), message);
        // A quit keeps waiting jobs for the next launch: only running ones are asked about.
        f.question->asked.clear();
        // A quit with nothing running ends without a question; with one running job the quit asks,
        // and answer 0 keeps the app open.
        QCOMPARE(f.delegate->shouldTerminate(), running == 0);
        QCOMPARE(f.question->asked.isEmpty(), running == 0);
        // Answer 1 logs out, which cancels every job, the waiting ones included.
        f.question->answer = 1;
        QVERIFY(f.delegate->requestLogout());
        QTRY_COMPARE(f.model->queue()->running(), 0);
        for (const Job *job : f.model->queue()->jobs())
            QCOMPARE(job->state().kind(), JobState::Cancelled);
    }

    void logoutAsksWhileJobsRun_data()
    {
        QTest::addColumn<int>("jobs");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("loggedOut");
        QTest::newRow("nothing running: no question") << 0 << 0 << true;
        QTest::newRow("keep processing") << 2 << 0 << false;
        QTest::newRow("log out") << 1 << 1 << true;
    }
    void logoutAsksWhileJobsRun()
    {
        QFETCH(int, jobs);
        QFETCH(int, answer);
        QFETCH(bool, loggedOut);
        DelegateFixture f(jobs);
        f.question->answer = answer;
        QCOMPARE(f.delegate->requestLogout(), loggedOut);
        if (jobs == 0)
            QVERIFY(f.question->asked.isEmpty());
        else
            QCOMPARE(f.question->asked,
                     (QStringList{QStringLiteral("还有 %1 个视频正在处理").arg(jobs), AppDelegate::kLogoutInformative,
                                  AppDelegate::kKeepButton, AppDelegate::kLogoutButton}));
        // After a logout the model is logged out, the stored token is empty and the remote agent
        // has stopped; otherwise all three stay as they were.
        QCOMPARE(f.model->loggedIn(), !loggedOut);
        QCOMPARE(f.tokens->token.isEmpty(), loggedOut);
        QCOMPARE(f.model->remote()->isRunning(), !loggedOut);
        if (loggedOut) {
            QTRY_COMPARE(f.model->queue()->running(), 0);
            for (const Job *job : f.model->queue()->jobs())
                QCOMPARE(job->state().kind(), JobState::Cancelled);
            return;
        }
        QTest::qWait(100);
        QCOMPARE(f.model->queue()->running(), jobs);
        f.model->queue()->cancelAll();
        f.model->remote()->stop();
    }

    void terminationSignalQuitsWithoutAsking_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void terminationSignalQuitsWithoutAsking()
    {
        QFETCH(int, signal);
        DelegateFixture f(1);
        // Signal handling is set up before the signal is sent to this process.
        f.delegate->watchQuitSignals();
        ::kill(::getpid(), signal);
        QTRY_COMPARE(f.quits, 1);
        QVERIFY(f.question->asked.isEmpty());
        QCOMPARE(f.model->queue()->running(), 0);
        QVERIFY(!f.model->remote()->isRunning());
        // A quit caused by a signal saves the running job as pending, as pausing does.
        QCOMPARE(Pending::load().size(), 1);
    }
};

QTEST_GUILESS_MAIN(AppDelegateTest)
#include "app_delegate_test.moc"
