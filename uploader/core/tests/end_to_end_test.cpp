// The queue running the real encoder against the stand-in video server, both on loopback.
#include "uploader/core/history.h"
#include "uploader/core/pending.h"
#include "uploader/core/testing/small_disk.h"
#include "uploader/core/testing/standin_fixture.h"

#include <QDir>
#include <QTest>
#include <optional>

using namespace tavo::test;

namespace {

using tavo::devserver::Account;
using tavo::devserver::Fault;
using tavo::devserver::Video;

// A few seconds' work on an idle machine; the wait is for a loaded one.
constexpr int kJobWaitMs = 60000;

// One uploader account, every completed package decoded, and the real encoder as TAVO_ENCODER.
class EndToEndFixture : public StandInFixture
{
public:
    EndToEndFixture() : StandInFixture({Account{"ann", "tok-ann", "", {"video.upload"}, "pw"}}, true)
    {
        qputenv("TAVO_ENCODER", TAVO_ENCODER_PATH);
    }

    // A 2-second 320x180 clip with sound.
    QUrl clip() const
    {
        const QString path = videos() + QStringLiteral("/clip.mp4");
        return makeClip(path, kJobWaitMs) ? QUrl::fromLocalFile(path) : QUrl();
    }

    // Logs in, then queues the clip with the default options; null on a failure already reported.
    Job *queueClip()
    {
        const QUrl url = clip();
        if (!url.isValid())
            return nullptr;
        model = start({}, {});
        model->setServer(base);
        if (login(*model, QStringLiteral("ann"), QStringLiteral("pw")))
            return nullptr;
        model->queue()->add({url}, model->options());
        return find(*model->queue(), QStringLiteral("clip.mp4"));
    }

    // Storage holds every answer back, so a job stays in its upload once registered.
    void holdUploads()
    {
        Fault hold;
        hold.Path = "/u/*";
        hold.Times = 0;
        hold.Action = "delay";
        hold.DelayMs = 120000;
        server->state().faults.add(hold);
    }

    std::optional<Video> video(const QString &vid) const { return server->state().store.get(vid.toStdString()); }

    // The encoder's job folders in the uploader's work folder.
    QStringList jobFolders() const
    {
        return QDir(home.work()).entryList({QStringLiteral("job-*")}, QDir::Dirs | QDir::Hidden);
    }

    static std::optional<HistoryRecord> saved(const Job &job)
    {
        for (const HistoryRecord &record : History::load()) {
            if (record.id == job.id())
                return record;
        }
        return std::nullopt;
    }

    std::unique_ptr<AppModel> model;
};

}  // namespace

class EndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void fileUploadedAndVerified()
    {
        EndToEndFixture f;
        Job *job = f.queueClip();
        QVERIFY(job);

        QTRY_VERIFY_WITH_TIMEOUT(job->state().isFinished(), kJobWaitMs);
        QCOMPARE(job->state().kind(), JobState::Done);
        const QString vid = job->state().vid();
        QVERIFY(!vid.isEmpty());
        const auto stored = f.video(vid);
        QVERIFY(stored);
        QCOMPARE(stored->Status, std::string("complete"));
        QCOMPARE(stored->VerifyError, std::string());
        QVERIFY(stored->Verified);
        QCOMPARE(stored->Owner, std::string("ann"));
        QCOMPARE(f.server->state().store.all().size(), size_t(1));

        // The encoded outcome reached the job, and the finished job its history record.
        QCOMPARE(job->stageKey(), QStringLiteral("done"));
        QVERIFY(job->outBytes() > 0);
        f.model->queue()->flushSaves();
        const auto record = EndToEndFixture::saved(*job);
        QVERIFY(record);
        QCOMPARE(record->status, QStringLiteral("done"));
        QCOMPARE(record->vid, std::optional<QString>(vid));
        QVERIFY(Pending::load().isEmpty());
        QCOMPARE(f.model->queue()->running(), 0);

        // The encoder worked in the uploader's work folder and left no job folder behind.
        QVERIFY(QDir(f.home.work()).exists());
        QCOMPARE(f.jobFolders(), QStringList());
    }

    // Paused after its registration and started again: the link job resumes in its own job folder,
    // so the second run neither downloads nor registers again.
    void pausedLinkJobResumes()
    {
        EndToEndFixture f;
        f.holdUploads();
        QVERIFY(f.clip().isValid());
        f.model = f.start({}, {});
        f.model->setServer(f.base);
        QCOMPARE(f.login(*f.model, QStringLiteral("ann"), QStringLiteral("pw")), std::nullopt);
        const QString link = f.mediaLink(QStringLiteral("clip.mp4"));
        QCOMPARE(f.model->queue()->add(link, QString(), f.model->options()), 1);
        Job *job = f.model->queue()->jobs().last();

        QTRY_COMPARE_WITH_TIMEOUT(job->stageKey(), QStringLiteral("upload"), kJobWaitMs);
        QCOMPARE(f.server->state().store.all().size(), size_t(1));
        const std::string vid = f.server->state().store.all().front().VID;
        const QString learned = job->title();
        QVERIFY(!learned.isEmpty());
        f.model->queue()->shutdown();
        QVERIFY(!job->process());
        QCOMPARE(job->state().kind(), JobState::Waiting);
        QCOMPARE(f.jobFolders().size(), 1);
        f.model.reset();

        f.server->state().faults.clear();
        f.model = f.start(QStringLiteral("tok-ann"), f.base);
        QCOMPARE(f.model->queue()->jobs().size(), 1);
        Job *resumed = f.model->queue()->jobs().first();
        QCOMPARE(resumed->title(), learned);  // shown while it waits
        QStringList steps;
        connect(resumed, &Job::changed, this, [&] {
            if (steps.isEmpty() || steps.last() != resumed->stageKey())
                steps << resumed->stageKey();
        });
        QTRY_VERIFY_WITH_TIMEOUT(resumed->state().isFinished(), kJobWaitMs);
        QVERIFY2(resumed->state() == JobState::done(QString::fromStdString(vid)),
                 qPrintable(resumed->state().reason() + steps.join(QLatin1Char(' '))));
        QVERIFY2(!steps.contains(QStringLiteral("download")), qPrintable(steps.join(QLatin1Char(' '))));
        QCOMPARE(f.server->state().store.all().size(), size_t(1));
        QCOMPARE(f.seen("POST", "/api/local/init"), 1);
        QCOMPARE(f.video(QString::fromStdString(vid))->Status, std::string("complete"));
        QCOMPARE(f.jobFolders(), QStringList());
    }

    // Stopped at quit while the stand-in holds its complete call, which the stand-in then carries out: the next
    // start confirms its saved registration before any duplicate check (the library now holds this very video),
    // so the job ends done with its own video and its folder goes.
    void stoppedDuringCompleteEndsDone()
    {
        EndToEndFixture f;
        Fault hold;
        hold.Path = "/api/local/*/complete";
        hold.Method = "POST";
        hold.Action = "delay";
        hold.DelayMs = 2000;
        f.server->state().faults.add(hold);
        Job *job = f.queueClip();
        QVERIFY(job);
        // The fault is used up when the call arrives: from then on the stand-in holds it.
        QTRY_VERIFY_WITH_TIMEOUT(f.server->state().faults.list().empty(), kJobWaitMs);
        QCOMPARE(job->state().kind(), JobState::Running);
        f.model->queue()->shutdown();
        QVERIFY(!job->process());
        QCOMPARE(job->state().kind(), JobState::Waiting);
        f.model.reset();
        QCOMPARE(f.jobFolders().size(), 1);
        QCOMPARE(f.server->state().store.all().size(), size_t(1));
        const std::string vid = f.server->state().store.all().front().VID;
        const std::string complete = "/api/local/" + vid + "/complete";
        QTRY_COMPARE_WITH_TIMEOUT(f.seen("POST", complete.c_str()), 1, kJobWaitMs);
        QCOMPARE(f.video(QString::fromStdString(vid))->Status, std::string("complete"));

        f.model = f.start(QStringLiteral("tok-ann"), f.base);
        QCOMPARE(f.model->queue()->jobs().size(), 1);
        Job *resumed = f.model->queue()->jobs().first();
        QTRY_VERIFY_WITH_TIMEOUT(resumed->state().isFinished(), kJobWaitMs);
        QVERIFY2(resumed->state() == JobState::done(QString::fromStdString(vid)),
                 qPrintable(resumed->state().reason()));
        QCOMPARE(f.jobFolders(), QStringList());
        QCOMPARE(f.server->state().store.all().size(), size_t(1));
        QCOMPARE(f.seen("POST", "/api/local/init"), 1);
        QCOMPARE(f.seen("POST", "/api/local/precheck"), 2);  // the first run's check and its release
        QCOMPARE(f.video(QString::fromStdString(vid))->Status, std::string("complete"));
    }

    // A work folder on a disk too small for the package: the job fails saying so in Chinese, shows no time
    // left, and a retry once there is room goes through.
    void fullWorkFolder()
    {
        EndToEndFixture f;
        SmallDisk disk(f.home.work(), 32 << 10);
        if (!disk.mounted())
            QSKIP("mounting a small file system is not allowed here");
        Job *job = f.queueClip();
        QVERIFY(job);
        QTRY_VERIFY_WITH_TIMEOUT(job->state().isFinished(), kJobWaitMs);
        QCOMPARE(job->state().kind(), JobState::Failed);
        QVERIFY2(job->state().reason().startsWith(QStringLiteral("工作文件夹所在的磁盘空间不足")),
                 qPrintable(job->state().reason()));
        QVERIFY2(!job->detail().contains(QStringLiteral("剩余")), qPrintable(job->detail()));
        QVERIFY(f.model->queue()->retryableJobs().contains(job));
        QTRY_VERIFY_WITH_TIMEOUT(!job->process(), kJobWaitMs);

        QVERIFY(disk.resize(256 << 20));
        f.model->queue()->retry(job);
        Job *again = EndToEndFixture::find(*f.model->queue(), QStringLiteral("clip.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(again->state().isFinished(), kJobWaitMs);
        QVERIFY2(again->state().kind() == JobState::Done, qPrintable(again->state().reason()));
        QTRY_VERIFY_WITH_TIMEOUT(!again->process(), kJobWaitMs);
        QCOMPARE(f.jobFolders(), QStringList());
    }

    void cancelDuringUpload()
    {
        EndToEndFixture f;
        f.holdUploads();
        Job *job = f.queueClip();
        QVERIFY(job);

        QTRY_COMPARE_WITH_TIMEOUT(job->stageKey(), QStringLiteral("upload"), kJobWaitMs);
        QCOMPARE(job->state().kind(), JobState::Running);
        QTRY_COMPARE_WITH_TIMEOUT(f.server->state().store.all().size(), size_t(1), kJobWaitMs);
        const std::string vid = f.server->state().store.all().front().VID;
        QCOMPARE(f.jobFolders().size(), 1);

        f.model->queue()->cancel(job);
        QTRY_VERIFY_WITH_TIMEOUT(job->state().isFinished(), kJobWaitMs);
        QCOMPARE(job->state().kind(), JobState::Cancelled);
        QTRY_VERIFY_WITH_TIMEOUT(!job->process(), kJobWaitMs);
        QCOMPARE(f.video(QString::fromStdString(vid))->Status, std::string("aborted"));
        QCOMPARE(f.jobFolders(), QStringList());
        f.model->queue()->flushSaves();
        const auto record = EndToEndFixture::saved(*job);
        QVERIFY(record);
        QCOMPARE(record->status, QStringLiteral("cancelled"));
        QVERIFY(Pending::load().isEmpty());
    }
};

QTEST_GUILESS_MAIN(EndToEndTest)
#include "end_to_end_test.moc"
