/*
 * Tests how Remote launches and supervises the encoder's watch child, using QueueFixture's
 * scripted fake encoder, whose script lines such as out, wait, exit and die drive each launched
 * child while the fixture records its arguments and environment. Remote turns the child's JSON
 * lines into its status, last heartbeat and task list, maps the way a child ends to a final state
 * or a retry, and grows its retry pause until a child lives past the health check. setSecondMs
 * shrinks the second those pauses are counted in, so retries fit inside a test.
 */
#include "uploader/core/desktop/app_paths.h"
#include "uploader/core/records/remote_history.h"
#include "uploader/core/remote.h"
#include "uploader/core/testing/queue_fixture.h"
#include "uploader/core/testing/thread_writes.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace tavo::test;

namespace {

// Only checked as it appears in the child's --server argument.
const QString kServer = QStringLiteral("http://127.0.0.1:9");

// The fake encoder's `watch` children, a watched folder and a remote agent with short pauses.
class RemoteFixture : public QueueFixture
{
public:
    RemoteFixture() { QDir().mkpath(watched()); }

    QString watched() const { return home.path() + QStringLiteral("/watched"); }
    // Start 0 writes the script every launch uses; a nonzero start writes watch.N, which the Nth
    // launch runs instead, as with the fourth child in healthyChildResetsBackoff.
    void watchScript(const QStringList &lines, int start = 0) const
    {
        script(start ? QStringLiteral("watch.%1").arg(start) : QStringLiteral("watch"), lines);
    }
    // Counts the recorded launches of watch.
    int starts() const { return int(started().count(QStringLiteral("watch"))); }

    // Settings are written before the Remote is built; secondMs is how long one announced second
    // of pause lasts, so 5 turns a 10 s pause into 50 ms.
    std::unique_ptr<Remote> makeRemote(int secondMs)
    {
        QSettings settings;
        settings.setValue(QStringLiteral("remote.enabled"), true);
        settings.setValue(QStringLiteral("remote.folder"), watched());
        auto remote = std::make_unique<Remote>();
        remote->setSecondMs(secondMs);
        return remote;
    }
};

// Every distinct status line, in the order shown.
QStringList statuses(Remote &remote, const std::function<bool(const QStringList &)> &until, int timeoutMs = 20000)
{
    // Each time changed fires, the status is appended if it differs from the last one kept, until
    // the predicate holds or the time runs out.
    QStringList seen;
    QObject::connect(&remote, &Remote::changed, &remote, [&] {
        if (seen.isEmpty() || seen.last() != remote.status())
            seen.append(remote.status());
    });
    // Callers check what was seen, so a timeout shows as a wrong list.
    (void)QTest::qWaitFor([&] { return until(seen); }, timeoutMs);
    // The slot captures seen and remote by reference, so it is disconnected before seen goes out
    // of scope.
    QObject::disconnect(&remote, &Remote::changed, &remote, nullptr);
    return seen;
}

// The pauses, in seconds, that the interruption lines among `seen` announce.
QStringList waits(const QStringList &seen)
{
    QStringList out;
    for (const QString &s : seen.filter(QStringLiteral("后台连接中断")))
        out.append(s.section(QLatin1Char(' '), 0, 0).section(QStringLiteral("，"), 1));
    return out;
}

// The pauses are 5 ms a second, but a child counts as healthy only after far longer than one that
// dies at once takes to start and end on a loaded machine.
constexpr int kHealthyMs = 3000;

}  // namespace

class RemoteTest : public QObject
{
    Q_OBJECT

private slots:
    void heartbeatsAndCommandLine()
    {
        RemoteFixture f;
        f.watchScript({"out {\"event\":\"watching\",\"folder\":\"x\"}",
                       "out {\"event\":\"beat\",\"ok\":true,\"msg\":\"\"}", "wait"});
        auto remote = f.makeRemote(1000);
        remote->setName(QStringLiteral("-客厅电脑"));
        // lastBeat stays empty until an ok beat arrives.
        QVERIFY(!remote->lastBeat());
        remote->apply(kServer, QStringLiteral("sess-1"));
        QTRY_COMPARE(remote->status(), QStringLiteral("已连接，后台能看到这台电脑"));
        QVERIFY(remote->lastBeat());

        // The id the child received is stored under remote.id as 32 lowercase hex digits.
        const QString id = QSettings().value(QStringLiteral("remote.id")).toString();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch());
        const QJsonObject rec = f.recorded(QStringLiteral("watch"));
        // The name keeps its leading dash inside one --name= argument, and the session travels in
        // TAVO_SESSION rather than on the command line.
        const QStringList expected{"watch",
                                   "--server=" + kServer,
                                   "--id=" + id,
                                   QStringLiteral("--name=-客厅电脑"),
                                   "--folder=" + f.watched(),
                                   "--work=" + AppPaths::workFolder()};
        QCOMPARE(rec.value(QStringLiteral("argv")).toVariant().toStringList(), expected);
        QCOMPARE(rec.value(QStringLiteral("env")).toObject().value(QStringLiteral("TAVO_SESSION")).toString(),
                 QStringLiteral("sess-1"));

        // The same login while the child runs changes nothing.
        remote->apply(kServer, QStringLiteral("sess-1"));
        QTest::qWait(100);
        QCOMPARE(f.starts(), 1);
        // stop ends the child at once and leaves the last status in place.
        remote->stop();
        QVERIFY(!remote->isRunning());
        QCOMPARE(remote->status(), QStringLiteral("已连接，后台能看到这台电脑"));
        // The same values after a stop start again.
        remote->apply(kServer, QStringLiteral("sess-1"));
        QTRY_COMPARE(f.starts(), 2);
        remote->stop();
    }

    // Only a beat whose ok is boolean true counts as a heartbeat; a failed beat shows its msg, or
    // a set text when there is none or ok is not a boolean. A heartbeat-failure log gets its own
    // text, while other logs, non-JSON, arrays and non-text events leave the earlier status
    // untouched.
    void eventLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("beat");
        QTest::newRow("beat ok") << QByteArray(R"({"event":"beat","ok":true,"msg":""})") << "已连接，后台能看到这台电脑"
                                 << true;
        QTest::newRow("beat failed") << QByteArray(R"({"event":"beat","ok":false,"msg":"服务器返回 502"})")
                                     << "服务器返回 502" << false;
        QTest::newRow("beat bare") << QByteArray(R"({"event":"beat"})") << "和服务器的连接有问题，会自动重试" << false;
        QTest::newRow("beat ok as text") << QByteArray(R"({"event":"beat","ok":"true"})")
                                         << "和服务器的连接有问题，会自动重试" << false;
        QTest::newRow("heartbeat log") << QByteArray(R"({"event":"log","msg":"心跳失败：超时"})")
                                       << "连不上服务器，会自动重试" << false;
        QTest::newRow("other log") << QByteArray(R"({"event":"log","msg":"任务失败：x"})") << "之前" << false;
        QTest::newRow("disabled") << QByteArray(R"({"event":"disabled"})") << "这台电脑已被管理员禁用" << false;
        QTest::newRow("expired text") << QByteArray(R"({"event":"expired","msg":"请重新登录"})") << "请重新登录"
                                      << false;
        QTest::newRow("watching") << QByteArray(R"({"event":"watching","folder":"/x"})") << "正在连接服务器…" << false;
        QTest::newRow("not json") << QByteArray("beat ok") << "之前" << false;
        QTest::newRow("array") << QByteArray(R"([{"event":"beat","ok":true}])") << "之前" << false;
        QTest::newRow("event not text") << QByteArray(R"({"event":1,"ok":true})") << "之前" << false;
    }
    void eventLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, status);
        QFETCH(bool, beat);
        TestHome home;
        Remote remote;
        // A disabled event with a msg shows that msg, giving every row the earlier status 之前 that
        // ignored lines must leave in place.
        remote.handle(R"({"event":"disabled","msg":"之前"})");
        remote.handle(line);
        QCOMPARE(remote.status(), status);
        QCOMPARE(remote.lastBeat().has_value(), beat);
    }

    // A finished task is saved off the window's thread: over a long history the window writes none of it.
    void historyIsWrittenOffTheWindowsThread()
    {
        TestHome home;
        const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-1);
        QList<RemoteTask> tasks;
        // Fills the history to kLimit before the Remote loads it, so the rewrite after one new
        // task costs a whole file's worth of bytes.
        for (int i = 0; i < RemoteHistory::kLimit; ++i) {
            RemoteTask task;
            task.id = QStringLiteral("t%1").arg(i);
            task.state = QStringLiteral("done");
            task.updatedAt = base.addSecs(i);
            task.finishedAt = task.updatedAt;
            tasks.append(task);
        }
        QVERIFY(!RemoteHistory::save(tasks));
        Remote remote;
        // threadWrites counts bytes written from this thread; fewer than the file's size after the
        // save means the rewrite happened elsewhere.
        const qint64 before = threadWrites();
        QVERIFY(before >= 0);
        remote.applyTask(QJsonObject{{"id", "new"}, {"state", "done"}, {"vid", "v1"}});
        remote.flushSaves();
        const qint64 written = threadWrites() - before;
        const qint64 size = QFileInfo(RemoteHistory::fileURL()).size();
        // The new task loads first, so it was saved ahead of the older ones.
        QCOMPARE(RemoteHistory::load().value(0).id, QStringLiteral("new"));
        QVERIFY2(written < size, qPrintable(QStringLiteral("%1 of %2").arg(written).arg(size)));
    }

    // Task b is done and saved while a still runs, so the history holds one task; stop then pauses
    // a with the stop message and a finish time, and the next save brings the history to two.
    void tasksFromChildAndStop()
    {
        RemoteFixture f;
        f.watchScript(
            {R"(out {"event":"rtask","id":"a","file":"x.mp4","title":"","series":"","episode":0,"state":"running","stage":"transcode","p":0.5,"at":1})",
             R"(out {"event":"rtask","id":"b","file":"y.mp4","state":"running","at":1})",
             R"(out {"event":"rtask","id":"b","state":"done","vid":"v9","title":"Y","src_bytes":10,"out_bytes":20,"duration":5,"at":2})",
             "wait"});
        auto remote = f.makeRemote(1000);
        remote->apply(kServer, QStringLiteral("s"));
        QTRY_COMPARE(remote->tasks().size(), 2);
        QTRY_COMPARE(remote->tasks()[1].state, QStringLiteral("done"));
        remote->flushSaves();
        QCOMPARE(RemoteHistory::load().size(), 1);
        remote->stop();
        remote->flushSaves();
        const RemoteTask a = remote->tasks()[0];
        QCOMPARE(a.state, QStringLiteral("paused"));
        QCOMPARE(a.msg, QStringLiteral("电脑端已停止，已转好的部分保留"));
        QVERIFY(a.finishedAt);
        QCOMPARE(RemoteHistory::load().size(), 2);
    }

    // Exit code 3 ends as disabled and 4 as expired with one call to the expiry callback; every
    // other end, signals 3 and 4 included and even exit 0, announces a 10 s retry.
    void childEnds_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("expiredCalls");
        QTest::newRow("exit 3") << "exit 3"
                                << "这台电脑已被管理员禁用" << 0;
        QTest::newRow("exit 4") << "exit 4"
                                << "登录已过期，请重新登录" << 1;
        QTest::newRow("signal 3") << "die 3"
                                  << "后台连接中断，10 秒后自动重连…" << 0;
        QTest::newRow("signal 4") << "die 4"
                                  << "后台连接中断，10 秒后自动重连…" << 0;
        QTest::newRow("exit 1") << "exit 1"
                                << "后台连接中断，10 秒后自动重连…" << 0;
        QTest::newRow("exit 0") << "exit 0"
                                << "后台连接中断，10 秒后自动重连…" << 0;
    }
    void childEnds()
    {
        QFETCH(QString, end);
        QFETCH(QString, status);
        QFETCH(int, expiredCalls);
        RemoteFixture f;
        f.watchScript({"out {\"event\":\"watching\"}", end});
        auto remote = f.makeRemote(1000);
        int expired = 0;
        remote->setOnSessionExpired([&] { ++expired; });
        remote->apply(kServer, QStringLiteral("s"));
        QTRY_COMPARE(remote->status(), status);
        QCOMPARE(expired, expiredCalls);
        // Remote stays enabled after any end, and with a second at 1000 ms no retry comes within
        // the test.
        QVERIFY(remote->enabled());
        QVERIFY(!remote->isRunning());
    }

    // With a second at 5 ms the 10 s pause is 50 ms, so the 200 ms wait would have covered a retry
    // had one been planned after exit 3.
    void finalEndsStartNothing()
    {
        RemoteFixture f;
        f.watchScript({"exit 3"});
        auto remote = f.makeRemote(5);
        remote->apply(kServer, QStringLiteral("s"));
        QTRY_COMPARE(remote->status(), QStringLiteral("这台电脑已被管理员禁用"));
        QTest::qWait(200);
        QCOMPARE(f.starts(), 1);
        // A new assignment tries again.
        remote->setEnabled(true);
        QTRY_COMPARE(f.starts(), 2);
    }

    // Each quick death doubles the pause from 10 up to the cap of 120.
    void backoffGrowsToItsLimit()
    {
        RemoteFixture f;
        f.watchScript({"die 9"});
        auto remote = f.makeRemote(5);
        remote->setHealthyMs(kHealthyMs);
        remote->apply(kServer, QStringLiteral("s"));
        // Six pauses at the limit outlast the health checks of the first children (3.75 s of pauses
        // against 3 s): they find their child gone and must leave the pause as it is.
        const QStringList seen = statuses(*remote, [](const QStringList &s) {
            return s.count(QStringLiteral("后台连接中断，120 秒后自动重连…")) >= 6;
        });
        QCOMPARE(waits(seen), (QStringList{"10", "20", "40", "80", "120", "120", "120", "120", "120", "120"}));
        remote->stop();
    }

    // Children one to three die at once, giving pauses of 10, 20 and 40; the fourth outlives the
    // health check, so after it ends the pause starts again at 10, and the fifth, back on the
    // dying script, gets 20.
    void healthyChildResetsBackoff()
    {
        RemoteFixture f;
        f.watchScript({"die 9"});
        // The fourth child runs until released, once it has outlived the health check.
        f.watchScript({"out {\"event\":\"watching\"}", "waitfile healthy", "exit 1"}, 4);
        auto remote = f.makeRemote(5);
        remote->setHealthyMs(kHealthyMs);
        remote->apply(kServer, QStringLiteral("s"));
        QStringList seen = statuses(*remote, [&](const QStringList &) { return f.starts() >= 4; });
        // Its check was set at its launch, before its start could show here: it has found the child
        // running once this wait is over.
        QTest::qWait(kHealthyMs + 500);
        // Releasing the file lets the fourth child go on to exit with code 1.
        f.release(QStringLiteral("healthy"));
        seen += statuses(*remote,
                         [](const QStringList &s) { return s.filter(QStringLiteral("后台连接中断")).size() >= 2; });
        QCOMPARE(waits(seen).mid(0, 5), (QStringList{"10", "20", "40", "10", "20"}));
        remote->stop();
    }

    // Whatever end the child reports after stop, with exit 4 in its script, must not call the
    // expiry callback, change the status or launch another child.
    void endAfterStopChangesNothing()
    {
        RemoteFixture f;
        f.watchScript({"ignore", "sleep 300", "exit 4"});
        auto remote = f.makeRemote(5);
        int expired = 0;
        remote->setOnSessionExpired([&] { ++expired; });
        remote->apply(kServer, QStringLiteral("s"));
        QTRY_COMPARE(f.starts(), 1);
        remote->stop();
        QTest::qWait(600);
        QCOMPARE(remote->status(), QStringLiteral("正在连接服务器…"));
        QCOMPARE(expired, 0);
        QCOMPARE(f.starts(), 1);
    }

    void notReady_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("status");
        QTest::newRow("off") << "off"
                             << "";
        QTest::newRow("no folder") << "no folder"
                                   << "请先选择监控文件夹";
        QTest::newRow("missing folder") << "missing folder"
                                        << "监控文件夹不存在，请重新选择";
        QTest::newRow("no encoder") << "no encoder"
                                    << "找不到转码程序，请重新安装";
        QTest::newRow("no session") << "no session"
                                    << "";
    }
    // Each case launches a child first, then breaks one requirement: the change stops the child at
    // once and sets the status with no relaunch; off and no session show an empty status, and with
    // no session no child starts at all.
    void notReady()
    {
        QFETCH(QString, what);
        QFETCH(QString, status);
        RemoteFixture f;
        f.watchScript({"wait"});
        auto remote = f.makeRemote(5);
        const bool noSession = what == QLatin1String("no session");
        remote->apply(kServer, noSession ? QString() : QStringLiteral("s"));
        QTRY_COMPARE(f.starts(), noSession ? 0 : 1);
        // The encoder path is broken only after the first launch, and setEnabled(true) makes
        // Remote check it again.
        if (what == QLatin1String("no encoder"))
            qputenv("TAVO_ENCODER", (f.home.path() + QStringLiteral("/nothing")).toUtf8());
        if (what == QLatin1String("off"))
            remote->setEnabled(false);
        else if (what == QLatin1String("no folder"))
            remote->setFolder({});
        else if (what == QLatin1String("missing folder"))
            remote->setFolder(f.home.path() + QStringLiteral("/gone"));
        else if (what == QLatin1String("no encoder"))
            remote->setEnabled(true);
        QCOMPARE(remote->status(), status);
        QVERIFY(!remote->isRunning());
        QTest::qWait(100);
        QCOMPARE(f.starts(), noSession ? 0 : 1);
    }

    // An encoder that is no program: the status gives the system's reason in Chinese and the retry.
    void launchFailure()
    {
        RemoteFixture f;
        f.useBrokenEncoder();
        auto remote = f.makeRemote(5);
        remote->apply(kServer, QStringLiteral("s"));
        // The status is already set when apply returns, carrying the system's reason and the 10 s
        // retry.
        QCOMPARE(remote->status(), QStringLiteral("启动失败：不是可以执行的程序格式，10 秒后重试"));
        QVERIFY(!remote->isRunning());
    }

    // A stored id of seven characters is replaced by a fresh 32-character one; eight are kept as
    // they are, even with letters outside hex.
    void storedComputerId_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("seven") << "abcdefg" << false;
        QTest::newRow("eight") << "abcdefgh" << true;
    }
    void storedComputerId()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        RemoteFixture f;
        f.watchScript({"wait"});
        QSettings().setValue(QStringLiteral("remote.id"), stored);
        auto remote = f.makeRemote(1000);
        remote->apply(kServer, QStringLiteral("s"));
        QTRY_COMPARE(f.starts(), 1);
        const QString id = QSettings().value(QStringLiteral("remote.id")).toString();
        QCOMPARE(id == stored, kept);
        QCOMPARE(id.size(), kept ? stored.size() : 32);
        remote->stop();
    }
};

QTEST_GUILESS_MAIN(RemoteTest)
#include "remote_test.moc"
