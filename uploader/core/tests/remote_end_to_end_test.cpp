// The remote agent running the real `tavo-encoder watch` against the stand-in video server.
#include "uploader/core/records/remote_history.h"
#include "uploader/core/remote.h"
#include "uploader/core/testing/standin_fixture.h"

#include <QDir>
#include <QSettings>
#include <QTest>

using namespace tavo::test;

namespace {

using tavo::devserver::Account;

// The encoder's job and a heartbeat or two, on a loaded machine.
constexpr int kTaskWaitMs = 90000;

// Server with one account, ann, whose token tok-ann is what each test passes to apply; the
// constructor points TAVO_ENCODER at the built encoder and creates the watched folder, so every
// Remote made afterwards can launch the real watch child.
class RemoteEndToEndFixture : public StandInFixture
{
public:
    RemoteEndToEndFixture() : StandInFixture({Account{"ann", "tok-ann", "", {"video.upload"}, "pw"}}, true)
    {
        qputenv("TAVO_ENCODER", TAVO_ENCODER_PATH);
        QDir().mkpath(watched());
    }

    QString watched() const { return home.path() + QStringLiteral("/watched"); }

    // Writes a clip into the watched folder with kTaskWaitMs as its time limit; tests wrap it in
    // QVERIFY, so a clip that cannot be made stops the test before any task is queued.
    bool clip(const QString &name) const { return makeClip(watched() + QLatin1Char('/') + name, kTaskWaitMs); }

    // The settings are written before the Remote is built, so the agent starts enabled on this
    // fixture's folder.
    std::unique_ptr<Remote> makeRemote()
    {
        QSettings settings;
        settings.setValue(QStringLiteral("remote.enabled"), true);
        settings.setValue(QStringLiteral("remote.folder"), watched());
        return std::make_unique<Remote>();
    }

    // Linear search by id; callers copy the task they find at once rather than holding the pointer
    // while more events arrive.
    static const RemoteTask *find(const Remote &remote, const QString &id)
    {
        for (const RemoteTask &t : remote.tasks()) {
            if (t.id == id)
                return &t;
        }
        return nullptr;
    }
};

}  // namespace

class RemoteEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    // A server whose completion reply names no title: the done line keeps the task's title, not
    // the file's name.
    void titledFolderTaskKeepsItsTitle()
    {
        RemoteEndToEndFixture f;
        QVERIFY(f.clip(QStringLiteral("clip.mp4")));
        tavo::devserver::Fault untitled;
        // The wildcard matches the completion call for any upload, and the reply is a success
        // whose title is empty.
        untitled.Path = "/api/local/*/complete";
        untitled.Times = 0;
        untitled.Action = "fail";
        untitled.Status = 200;
        untitled.Body = R"({"title":""})";
        f.server->state().faults.add(untitled);
        // An empty device string queues the task for whichever device asks first.
        f.server->state().devices.queueTask("", {{"id", "r3"}, {"file", "clip.mp4"}, {"title", "远程 测试 3R"}});
        auto remote = f.makeRemote();
        remote->apply(f.base, QStringLiteral("tok-ann"));

        // Each distinct display title met while polling is kept, so a title that flipped to the
        // file name even once would show in the final comparison.
        QStringList seen;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const RemoteTask *t = RemoteEndToEndFixture::find(*remote, QStringLiteral("r3"));
                if (t && (seen.isEmpty() || seen.last() != t->displayTitle()))
                    seen << t->displayTitle();
                return t && t->isFinished();
            }(),
            kTaskWaitMs);
        // The wait passes only once find returns a finished task, so this dereference has a task
        // behind it.
        const RemoteTask done = *RemoteEndToEndFixture::find(*remote, QStringLiteral("r3"));
        QCOMPARE(done.state, QStringLiteral("done"));
        QCOMPARE(done.title, QStringLiteral("远程 测试 3R"));
        QCOMPARE(seen, QStringList{QStringLiteral("远程 测试 3R")});
    }

    void realWatchRunsServerTasks()
    {
        RemoteEndToEndFixture f;
        QVERIFY(f.clip(QStringLiteral("客厅.mp4")));
        // Any device may take them: the first heartbeat hands both over.
        f.server->state().devices.queueTask("", {{"id", "r1"}, {"file", "客厅.mp4"}, {"title", "客厅录像"}});
        // r2 names a file absent from the watched folder, so it must end failed with the folder
        // message checked below.
        f.server->state().devices.queueTask("", {{"id", "r2"}, {"file", "没有这个.mp4"}});
        auto remote = f.makeRemote();
        // This name must reappear in the heartbeat the server records, checked further down.
        remote->setName(QStringLiteral("测试电脑"));
        remote->apply(f.base, QStringLiteral("tok-ann"));

        QTRY_VERIFY_WITH_TIMEOUT(RemoteEndToEndFixture::find(*remote, QStringLiteral("r1")) &&
                                     RemoteEndToEndFixture::find(*remote, QStringLiteral("r1"))->isFinished(),
                                 kTaskWaitMs);
        const RemoteTask done = *RemoteEndToEndFixture::find(*remote, QStringLiteral("r1"));
        QCOMPARE(done.state, QStringLiteral("done"));
        QCOMPARE(done.title, QStringLiteral("客厅录像"));
        QVERIFY(done.vid.has_value());
        // The video is looked up in the server's store by the vid the task reports, so the upload
        // is checked as complete and verified on the server side too.
        const auto video = f.server->state().store.get(done.vid->toStdString());
        QVERIFY(video.has_value());
        QCOMPARE(video->Status, std::string("complete"));
        QVERIFY(video->Verified);

        QTRY_VERIFY_WITH_TIMEOUT(RemoteEndToEndFixture::find(*remote, QStringLiteral("r2")) &&
                                     RemoteEndToEndFixture::find(*remote, QStringLiteral("r2"))->isFinished(),
                                 kTaskWaitMs);
        const RemoteTask failed = *RemoteEndToEndFixture::find(*remote, QStringLiteral("r2"));
        QCOMPARE(failed.state, QStringLiteral("failed"));
        QCOMPARE(failed.msg, std::optional<QString>(QStringLiteral("文件不在监控文件夹里，或已经被删除")));
        QVERIFY(remote->lastBeat().has_value());
        QVERIFY(remote->isRunning());

        // The heartbeat carried the folder and the computer's name.
        const auto beat = f.server->state().devices.describe()["devices"];
        // Exactly one device has sent heartbeats, and its latest record carries the name set
        // before apply.
        QCOMPARE(int(beat.size()), 1);
        QCOMPARE(beat.begin().value()["last"]["name"].get<std::string>(), std::string("测试电脑"));

        // Stopping and waiting for the child to end comes before flushSaves, so the history read
        // below holds every save the run queued.
        remote->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!remote->isRunning(), 15000);
        remote->flushSaves();
        // The finished tasks reached the remote history file.
        int finished = 0;
        for (const RemoteTask &t : RemoteHistory::load())
            finished += t.isFinished() ? 1 : 0;
        // Both r1, done, and r2, failed, count as finished.
        QCOMPARE(finished, 2);
    }
};

QTEST_GUILESS_MAIN(RemoteEndToEndTest)
#include "remote_end_to_end_test.moc"
