// The data folder on a small disk that runs full or is remounted read-only under the real queue, the fake
// encoder as its children: the quit question says what would be lost and lets the person stay (also after a
// SIGTERM), and once the folder takes writes again every file lands without another change, so the next start
// finds every finished and waiting job, and every finished remote task.
#include "uploader/core/app_delegate.h"
#include "uploader/core/history.h"
#include "uploader/core/pending.h"
#include "uploader/core/records/remote_history.h"
#include "uploader/core/testing/model_fixture.h"
#include "uploader/core/testing/saved_history.h"
#include "uploader/core/testing/scripted_question.h"
#include "uploader/core/testing/small_disk.h"

#include <QJsonObject>
#include <QTest>
#include <csignal>

using namespace tavo::test;

Q_DECLARE_METATYPE(std::function<bool(SmallDisk &)>)

namespace {

constexpr int kWait = 20000;
constexpr qint64 kDiskBytes = 4 << 20;
constexpr int kEarlier = 126;
constexpr int kWaiting = 40;

using Fault = std::function<bool(SmallDisk &)>;

// Two jobs done and forty still to do (two of them running), one remote task done, all while the data folder
// takes no writes; the earlier history is on the disk.
class UnwritableFixture : public ModelFixture
{
public:
    UnwritableFixture() : disk(home.data(), kDiskBytes) {}

    void setUp(const Fault &fault)
    {
        History::save(savedHistory(kEarlier));
        Pending::save({});
        script(QStringLiteral("a.mp4"), {"out {\"event\":\"done\",\"vid\":\"v-a\"}", "exit 0"});
        script(QStringLiteral("b.mp4"), {"out {\"event\":\"done\",\"vid\":\"v-b\"}", "exit 0"});
        script(QStringLiteral("default"), {"out {\"event\":\"stage\",\"stage\":\"transcode\"}", "wait"});
        QList<QUrl> waiting;
        for (int i = 0; i < kWaiting; ++i)
            waiting.append(video(QStringLiteral("w%1.mp4").arg(i, 2, 10, QLatin1Char('0'))));
        QVERIFY(fault(disk));

        model = restored();
        Queue *queue = model->queue();
        queue->setShutdownWait(5000);
        queue->setConcurrency(2);
        QTRY_VERIFY_WITH_TIMEOUT(model->config().has_value(), kWait);
        queue->add({video(QStringLiteral("a.mp4")), video(QStringLiteral("b.mp4"))}, {});
        QTRY_COMPARE_WITH_TIMEOUT(queue->running(), 0, kWait);
        queue->add(waiting, {});
        QTRY_COMPARE_WITH_TIMEOUT(queue->running(), 2, kWait);
        model->remote()->applyTask(QJsonObject{{"id", "r1"}, {"state", "done"}, {"vid", "rv1"}});
        model->remote()->flushSaves();
        // The children must have their signal handling in place before they are asked to end.
        QTRY_COMPARE_WITH_TIMEOUT(started().size(), 4, kWait);
        delegate = std::make_unique<AppDelegate>(std::make_unique<ScriptedQuestion>(question), [this] { ++quits; });
        delegate->setModel(model.get());
    }

    // The next start: every job and task is back.
    void verifyRestart()
    {
        model.reset();
        const QList<HistoryRecord> history = History::load();
        QCOMPARE(history.size(), kEarlier + 2);
        QCOMPARE(Pending::load().size(), kWaiting);
        auto queue = makeQueue();
        QCOMPARE(queue->jobs().size(), kEarlier + 2 + kWaiting);
        QCOMPARE(find(*queue, QStringLiteral("a.mp4"))->state(), JobState::done(QStringLiteral("v-a")));
        QCOMPARE(find(*queue, QStringLiteral("b.mp4"))->state(), JobState::done(QStringLiteral("v-b")));
        const QList<Job *> jobs = queue->jobs();
        QCOMPARE(std::count_if(jobs.begin(), jobs.end(), [](const Job *job) { return job->restored(); }), kWaiting);
        QCOMPARE(RemoteHistory::load().value(0).vid, std::optional<QString>(QStringLiteral("rv1")));
    }

    SmallDisk disk;
    std::shared_ptr<ScriptedQuestion::Log> question = std::make_shared<ScriptedQuestion::Log>();
    std::unique_ptr<AppModel> model;
    std::unique_ptr<AppDelegate> delegate;
    int quits = 0;
};

const QString kLoss =
    QStringLiteral("现在退出会丢掉2 个已经做完的任务的记录、40 个还没做完的视频、1 个远程任务的记录。");

void addFaults()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<Fault>("repair");
    QTest::addColumn<QString>("reason");
    QTest::newRow("disk full") << Fault([](SmallDisk &d) { return d.fill(); }) << Fault([](SmallDisk &d) {
        d.makeRoom();
        return true;
    }) << QStringLiteral("所在的磁盘已满");
    QTest::newRow("read-only") << Fault([](SmallDisk &d) { return d.setReadOnly(true); })
                               << Fault([](SmallDisk &d) { return d.setReadOnly(false); })
                               << QStringLiteral("所在的磁盘是只读的");
}

}  // namespace

class UnwritableFolderTest : public QObject
{
    Q_OBJECT

private slots:
    // The question names the folder, why it takes no writes and what quitting would lose; staying keeps
    // everything running, and once the folder takes writes the question is the usual one again.
    void quitQuestionSaysWhatIsLost_data() { addFaults(); }
    void quitQuestionSaysWhatIsLost()
    {
        QFETCH(Fault, fault);
        QFETCH(Fault, repair);
        QFETCH(QString, reason);
        UnwritableFixture f;
        if (!f.disk.mounted())
            QSKIP("mounting a small file system is not allowed here");
        f.setUp(fault);
        if (QTest::currentTestFailed())
            return;
        f.question->answer = 0;
        QVERIFY(!f.delegate->shouldTerminate());
        QCOMPARE(f.question->asked.value(0), QStringLiteral("还有 2 个视频正在处理"));
        const QString informative = f.question->asked.value(1);
        QVERIFY2(informative.startsWith(QStringLiteral("数据文件夹“%1”%2，").arg(f.home.data(), reason)),
                 qPrintable(informative));
        QVERIFY2(informative.contains(kLoss), qPrintable(informative));
        QCOMPARE(f.model->queue()->running(), 2);

        QVERIFY(repair(f.disk));
        // Saved again without another change.
        QTRY_VERIFY_WITH_TIMEOUT(History::load().size() == kEarlier + 2 && Pending::load().size() == kWaiting &&
                                     RemoteHistory::load().size() == 1,
                                 kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!f.model->saveProblem(), kWait);
        f.question->asked.clear();
        f.question->answer = 1;
        QVERIFY(f.delegate->shouldTerminate());
        QCOMPARE(f.question->asked.value(1), AppDelegate::kInformative);
        f.verifyRestart();
    }

    // A SIGTERM pauses the jobs, then asks; staying quits once the files have landed.
    void signalWaitsForTheFiles_data() { addFaults(); }
    void signalWaitsForTheFiles()
    {
        QFETCH(Fault, fault);
        QFETCH(Fault, repair);
        UnwritableFixture f;
        if (!f.disk.mounted())
            QSKIP("mounting a small file system is not allowed here");
        f.setUp(fault);
        if (QTest::currentTestFailed())
            return;
        f.question->answer = 0;
        f.delegate->watchQuitSignals();
        ::kill(::getpid(), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!f.question->asked.isEmpty(), kWait);
        QCOMPARE(
            f.question->asked.mid(0, 1) + f.question->asked.mid(2),
            (QStringList{QStringLiteral("还有记录没有保存"), QStringLiteral("先不退出"), QStringLiteral("仍然退出")}));
        QVERIFY2(f.question->asked.value(1).contains(kLoss), qPrintable(f.question->asked.value(1)));
        QCOMPARE(f.model->queue()->running(), 0);
        QTest::qWait(200);
        QCOMPARE(f.quits, 0);

        QVERIFY(repair(f.disk));
        QTRY_COMPARE_WITH_TIMEOUT(f.quits, 1, kWait);
        f.verifyRestart();
    }
};

QTEST_GUILESS_MAIN(UnwritableFolderTest)
#include "unwritable_folder_test.moc"
