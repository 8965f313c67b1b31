/*
 * Exercises Remote's task bookkeeping and RemoteHistory's file without any child process: task
 * events go in as JSON objects through applyTask, and the saved history is read back either raw
 * through savedFile or through RemoteHistory::load. Saves land later than the change that causes
 * them, so each check of the file follows flushSaves. Each test that touches the history builds
 * its TestHome before any Remote, and a second Remote built in the same home starts from the file
 * the first one left.
 */
#include "uploader/core/desktop/testing/test_home.h"
#include "uploader/core/records/remote_history.h"
#include "uploader/core/remote.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace tavo::test;

namespace {

// Malformed input or a top-level array yields an empty object.
QJsonObject rtask(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }

// A missing or unreadable file reads as an empty array, the same value an emptied history is
// compared against.
QJsonArray savedFile()
{
    QFile file(RemoteHistory::fileURL());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

// Builds a done task with the given finish time, or none, for testing the history's order and
// limit.
RemoteTask finishedAt(const QString &id, std::optional<QDateTime> when)
{
    RemoteTask task;
    task.id = id;
    task.state = QStringLiteral("done");
    task.updatedAt = QDateTime::currentDateTimeUtc();
    task.finishedAt = when;
    return task;
}

}  // namespace

class RemoteTaskTest : public QObject
{
    Q_OBJECT

private slots:
    // A task first seen already failed gets a finish time but no start time, and is saved with no
    // startedAt key at all.
    void newFailedTaskIsSaved()
    {
        TestHome home;
        Remote remote;
        remote.applyTask(
            rtask(R"({"event":"rtask","id":"t1","file":"a/b.mkv","state":"failed","msg":"解析链接失败","at":1})"));
        QCOMPARE(remote.tasks().size(), 1);
        const RemoteTask &task = remote.tasks()[0];
        QCOMPARE(task.state, QStringLiteral("failed"));
        QVERIFY(!task.startedAt);
        QVERIFY(task.finishedAt);
        QCOMPARE(task.msg, QStringLiteral("解析链接失败"));
        remote.flushSaves();
        const QJsonArray saved = savedFile();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("t1"));
        QVERIFY(!saved[0].toObject().contains(QStringLiteral("startedAt")));
    }

    void mergeRules()
    {
        TestHome home;
        Remote remote;
        // An event with no state creates the task as running and stamps its start.
        remote.applyTask(rtask(
            R"({"id":"t","file":"x.mp4","title":"片名","series":"剧","stage":"upload","vid":"v1","msg":"m","src_bytes":100})"));
        RemoteTask first = remote.tasks()[0];
        QCOMPARE(first.state, QStringLiteral("running"));
        QVERIFY(first.startedAt);
        // Empty series and stage clear; empty title, file, vid and msg do not.
        remote.applyTask(rtask(
            R"({"id":"t","file":"","title":"","series":"","stage":"","vid":"","msg":"","src_bytes":0,"episode":2.5,"p":"0.5"})"));
        // Beyond the text fields: a zero src_bytes leaves the earlier 100, a fractional episode of
        // 2.5 is not taken, and a progress sent as the text "0.5" is not read as a number.
        RemoteTask second = remote.tasks()[0];
        QCOMPARE(second.file, QStringLiteral("x.mp4"));
        QCOMPARE(second.title, QStringLiteral("片名"));
        QCOMPARE(second.series, QString());
        QCOMPARE(second.stage, QString());
        QCOMPARE(second.vid, QStringLiteral("v1"));
        QCOMPARE(second.msg, QStringLiteral("m"));
        QCOMPARE(second.srcBytes, 100);
        QCOMPARE(second.episode, 0);
        QCOMPARE(second.progress, 0.0);
        QCOMPARE(second.startedAt, first.startedAt);
        // Done forces progress to 1.0; src_bytes 12.9 is cut down to 12, a negative out_bytes
        // becomes 0, and a whole-number episode is taken.
        remote.applyTask(
            rtask(R"({"id":"t","state":"done","src_bytes":12.9,"out_bytes":-1,"duration":3.5,"episode":4})"));
        const RemoteTask done = remote.tasks()[0];
        QCOMPARE(done.progress, 1.0);
        QCOMPARE(done.srcBytes, 12);
        QCOMPARE(done.outBytes, 0);
        QCOMPARE(done.duration, 3.5);
        QCOMPARE(done.episode, 4);
        QVERIFY(done.finishedAt);
        // A later event keeps the first finish time.
        remote.applyTask(rtask(R"({"id":"t","state":"failed","src_bytes":1e30})"));
        // A failed event after done keeps the first finish time, and 1e30 does not replace the
        // byte count of 12.
        QCOMPARE(remote.tasks()[0].finishedAt, done.finishedAt);
        QCOMPARE(remote.tasks()[0].srcBytes, 12);
        // Events without a text id are dropped: one has no id at all, the other a numeric one.
        remote.applyTask(rtask(R"({"file":"no id"})"));
        remote.applyTask(rtask(R"({"id":5})"));
        QCOMPARE(remote.tasks().size(), 1);
    }

    void displayTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("shown");
        // The title wins; otherwise the file is shown with the text before the full-width colon
        // dropped, a path cut to its last part without its final extension, as ep.01 from
        // 剧/s01/ep.01.mkv, and a link stripped of scheme and query behind a 链接： prefix.
        QTest::newRow("title wins") << "片名"
                                    << "a/b.mp4"
                                    << "片名";
        QTest::newRow("prefix") << ""
                                << "视频：第一集"
                                << "第一集";
        QTest::newRow("relative path") << ""
                                       << "剧/s01/ep.01.mkv"
                                       << "ep.01";
        QTest::newRow("link") << ""
                              << "https://pan.example.com/s/abc?x=1"
                              << "链接：pan.example.com/s/abc";
    }
    void displayTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, file);
        QFETCH(QString, shown);
        RemoteTask task;
        task.title = title;
        task.file = file;
        QCOMPARE(task.displayTitle(), shown);
    }

    // Builds kLimit + 5 dated done tasks one second apart, an undated done one and a running one.
    // The expected ids tie kLimit to 2000: the newest kept is t2004, the last task made, and the
    // oldest kept is t5, so t0 to t4 and both extra tasks fall outside the saved list.
    void historyKeepsNewestFinished()
    {
        TestHome home;
        const QDateTime base = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
        QList<RemoteTask> tasks;
        tasks.append(finishedAt(QStringLiteral("undated"), std::nullopt));
        for (int i = 0; i < RemoteHistory::kLimit + 5; ++i)
            tasks.append(finishedAt(QStringLiteral("t%1").arg(i), base.addSecs(i)));
        RemoteTask open = finishedAt(QStringLiteral("open"), std::nullopt);
        open.state = QStringLiteral("running");
        tasks.append(open);
        RemoteHistory::save(RemoteHistory::finishedNewestFirst(tasks));
        const QJsonArray saved = savedFile();
        QCOMPARE(saved.size(), RemoteHistory::kLimit);
        QCOMPARE(saved.first().toObject().value(QStringLiteral("id")).toString(), QStringLiteral("t2004"));
        QCOMPARE(saved.last().toObject().value(QStringLiteral("id")).toString(), QStringLiteral("t5"));

        const QList<RemoteTask> loaded = RemoteHistory::load();
        QCOMPARE(loaded.size(), RemoteHistory::kLimit);
        // load returns the tasks in the saved order, newest first.
        QCOMPARE(loaded.first().finishedAt, base.addSecs(2004));
    }

    // The card's time taken is reckoned from the task's dates: they are the ones the history file keeps, so
    // the figure reads the same after a restart.
    void reloadedTaskIsTheOneShown_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("done") << false;
        QTest::newRow("paused by the stop") << true;
    }
    // Either path leaves the task with start and finish times, since stop pauses the running task
    // and stamps its finish; the reloaded task must compare equal to the one shown, so the history
    // keeps every field the card uses.
    void reloadedTaskIsTheOneShown()
    {
        QFETCH(bool, stopped);
        TestHome home;
        Remote remote;
        remote.applyTask(rtask(R"({"id":"t","file":"a.mp4","state":"running","stage":"transcode"})"));
        if (stopped)
            remote.stop();
        else
            remote.applyTask(rtask(R"({"id":"t","state":"done","vid":"v1"})"));
        const RemoteTask shown = remote.tasks().value(0);
        QVERIFY(shown.startedAt && shown.finishedAt);
        remote.flushSaves();
        Remote restarted;
        QCOMPARE(restarted.tasks().size(), 1);
        const RemoteTask reloaded = restarted.tasks().constFirst();
        QCOMPARE(reloaded.startedAt.value_or(QDateTime()), *shown.startedAt);
        QCOMPARE(reloaded.finishedAt.value_or(QDateTime()), *shown.finishedAt);
        QVERIFY(reloaded == shown);
    }

    // A single record lacking updatedAt makes the whole file load as empty rather than being
    // skipped, and a new Remote then starts with no tasks.
    void badHistoryLoadsEmpty()
    {
        TestHome home;
        RemoteTask task = finishedAt(QStringLiteral("a"), QDateTime::currentDateTimeUtc());
        QJsonObject record = task.toJson();
        record.remove(QStringLiteral("updatedAt"));
        QFile file(RemoteHistory::fileURL());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonArray{task.toJson(), record}).toJson());
        file.close();
        QVERIFY(RemoteHistory::load().isEmpty());
        Remote remote;
        QVERIFY(remote.tasks().isEmpty());
    }

    // clearTaskHistory drops finished tasks, keeps the running one and writes an empty array.
    // After the file is deleted, removing an unknown id and flushing leaves a file holding the one
    // done task again. removeTask takes even the running task by id, and a final clear empties
    // both the list and the file.
    void clearAndRemove()
    {
        TestHome home;
        Remote remote;
        remote.applyTask(rtask(R"({"id":"run","state":"running"})"));
        remote.clearTaskHistory();
        QCOMPARE(remote.tasks().size(), 1);
        remote.flushSaves();
        QCOMPARE(savedFile(), QJsonArray());
        remote.applyTask(rtask(R"({"id":"done","state":"done"})"));
        remote.flushSaves();
        QCOMPARE(savedFile().size(), 1);
        QFile::remove(RemoteHistory::fileURL());
        remote.removeTask(QStringLiteral("missing"));
        remote.flushSaves();
        QCOMPARE(savedFile().size(), 1);
        remote.removeTask(QStringLiteral("run"));
        QCOMPARE(remote.tasks().size(), 1);
        remote.clearTaskHistory();
        QVERIFY(remote.tasks().isEmpty());
        remote.flushSaves();
        QCOMPARE(savedFile(), QJsonArray());
    }
};

QTEST_GUILESS_MAIN(RemoteTaskTest)
#include "remote_task_test.moc"
