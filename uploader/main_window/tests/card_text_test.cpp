/*
 * Checks, with Qt Test, the text that job cards and remote-task cards show. It covers the percent
 * figure, finish times relative to a fixed moment, status lines with their line limit and
 * monospaced flag, descriptions for assistive tools, the meta line, and stage labels. Most checks
 * come in pairs: a `_data` slot builds named rows, and the slot of the same name fetches each row
 * and compares one formatter's output with it. Every call that depends on the clock takes `kNow`,
 * so the expected texts do not change with the day the suite runs.
 */
#include "uploader/core/job.h"
#include "uploader/core/records/remote_task.h"
#include "uploader/core/text/formatters.h"
#include "uploader/core/text/stage_labels.h"
#include "uploader/main_window/card_text.h"
#include "uploader/main_window/job_card_text.h"
#include "uploader/main_window/remote_card_text.h"

#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>

namespace {

// A fixed "now" that is passed to `finishTime` and `meta`. The dates in the rows are chosen around
// it: 16 Dec 2026 is today, 15 Dec is yesterday, March is this year, and 2025 is an earlier year.
const QDateTime kNow(QDate(2026, 12, 16), QTime(15, 30));

// Returns an owning raw pointer; each test wraps it in `std::unique_ptr` at once. Each job gets a
// fresh UUID.
Job *makeJob(const QString &url, JobOptions options = {}) { return new Job(url, options, {}, QUuid::createUuid()); }

// Builds a remote task in the given state with a non-ASCII file path. Callers fill in stage,
// progress, `vid`, `msg` and the times afterwards.
RemoteTask task(const QString &state)
{
    RemoteTask t;
    t.id = QStringLiteral("t1");
    t.file = QStringLiteral("/downloads/片子.mp4");
    t.state = state;
    t.updatedAt = kNow;
    return t;
}

}  // namespace

class CardTextTest : public QObject
{
    Q_OBJECT

private slots:
    void percent_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("percent");
        // 0.29 × 100 is 28.999999999999996 in a double, so a bare truncating cast would give 28.
        // This row pins 29, while the 0.456 row still expects truncation to 45.
        QTest::newRow("0.29 is 29, not 28") << 0.29 << 29;
        QTest::newRow("0.57") << 0.57 << 57;
        QTest::newRow("0.456 truncates") << 0.456 << 45;
        QTest::newRow("0.375") << 0.375 << 37;
        QTest::newRow("0.999") << 0.999 << 99;
        QTest::newRow("zero") << 0.0 << 0;
        // Out-of-range input is clamped to 0–100. NaN and positive infinity both give 0, not 100.
        QTest::newRow("negative") << -0.5 << 0;
        QTest::newRow("above one") << 1.5 << 100;
        QTest::newRow("not a number") << std::nan("") << 0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0;
    }
    void percent()
    {
        QFETCH(double, fraction);
        QFETCH(int, percent);
        QCOMPARE(CardText::percent(fraction), percent);
    }

    void finishTime_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        // Today and yesterday get a word plus HH:mm. A date earlier in the same year drops the
        // year, and a date from an earlier year keeps it.
        QTest::newRow("today") << QDateTime(QDate(2026, 12, 16), QTime(9, 5)) << "今天 09:05";
        QTest::newRow("yesterday") << QDateTime(QDate(2026, 12, 15), QTime(23, 59)) << "昨天 23:59";
        QTest::newRow("this year") << QDateTime(QDate(2026, 3, 4), QTime(8, 0)) << "3月4日 08:00";
        QTest::newRow("new year's eve before")
            << QDateTime(QDate(2025, 12, 31), QTime(20, 1)) << "2025年12月31日 20:01";
    }
    void finishTime()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        QCOMPARE(CardText::finishTime(when, kNow), text);
    }

    void runningStatus_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("status");
        // With zero progress the percent is left out. Otherwise two spaces separate stage and
        // percent, and "  ·  " comes before any detail.
        QTest::newRow("no progress yet") << 0.0 << ""
                                         << "转码";
        QTest::newRow("percent") << 0.456 << ""
                                 << "转码  45%";
        QTest::newRow("0.29") << 0.29 << ""
                              << "转码  29%";
        QTest::newRow("with detail") << 0.5 << "剩余 2 分钟"
                                     << "转码  50%  ·  剩余 2 分钟";
    }
    void runningStatus()
    {
        QFETCH(double, progress);
        QFETCH(QString, detail);
        QFETCH(QString, status);
        std::unique_ptr<Job> job(makeJob(QStringLiteral("file:///v/a.mp4")));
        job->setState(JobState::running());
        job->setStage(QStringLiteral("转码"));
        job->setProgress(progress);
        job->setDetail(detail);
        const CardStatus s = JobCardText::status(*job);
        QCOMPARE(s.text, status);
        // A running status must be flagged monospaced.
        QVERIFY(s.monospaced);
    }

    void jobStatus_data()
    {
        QTest::addColumn<JobState>("state");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("lines");
        // A finished job shows its ID, then the detail if any. Finished and failed statuses allow
        // three lines; waiting and cancelled allow one.
        QTest::newRow("done") << JobState::done("v42") << ""
                              << "已入库  ·  ID v42" << 3;
        QTest::newRow("done with detail") << JobState::done("v42") << "用时 3 分 2 秒"
                                          << "已入库  ·  ID v42  ·  用时 3 分 2 秒" << 3;
        // The failure message is returned exactly as given, markup included.
        QTest::newRow("failed") << JobState::failed("<b>坏了</b>") << ""
                                << "<b>坏了</b>" << 3;
        QTest::newRow("waiting") << JobState::waiting() << ""
                                 << "排队中" << 1;
        QTest::newRow("cancelled") << JobState::cancelled() << ""
                                   << "已取消" << 1;
    }
    void jobStatus()
    {
        QFETCH(JobState, state);
        QFETCH(QString, detail);
        QFETCH(QString, status);
        QFETCH(int, lines);
        std::unique_ptr<Job> job(makeJob(QStringLiteral("file:///v/a.mp4")));
        job->setState(state);
        job->setDetail(detail);
        QCOMPARE(JobCardText::status(*job).text, status);
        QCOMPARE(JobCardText::status(*job).maxLines, lines);
    }

    // What a card says to assistive tools beside its title: its status line, a failure named as one.
    void stateDescription_data()
    {
        QTest::addColumn<JobState>("state");
        QTest::addColumn<QString>("description");
        QTest::newRow("waiting") << JobState::waiting() << "排队中";
        QTest::newRow("running") << JobState::running() << "转码  45%";
        QTest::newRow("done") << JobState::done("v42") << "已入库  ·  ID v42";
        QTest::newRow("cancelled") << JobState::cancelled() << "已取消";
        // Whether "失败：" is added depends on the message. "上传失败：…" already names the failure and is
        // kept as is, while "坏了" and "重复，已自动停止" gain the prefix.
        QTest::newRow("failed, saying so") << JobState::failed("上传失败：存储返回 403") << "上传失败：存储返回 403";
        QTest::newRow("failed, not saying so") << JobState::failed("坏了") << "失败：坏了";
        QTest::newRow("duplicate stop") << JobState::failed("重复，已自动停止") << "失败：重复，已自动停止";
    }
    void stateDescription()
    {
        QFETCH(JobState, state);
        QFETCH(QString, description);
        std::unique_ptr<Job> job(makeJob(QStringLiteral("file:///v/a.mp4")));
        job->setState(state);
        // Stage and progress are set for every row so the running row reads "转码  45%". The other
        // states' descriptions do not use them.
        job->setStage(QStringLiteral("转码"));
        job->setProgress(0.456);
        QCOMPARE(JobCardText::stateDescription(*job), description);
    }
    void remoteStateDescription()
    {
        RemoteTask failed = task(QStringLiteral("failed"));
        // A failed remote task with no message is described by the bare word; once a message is
        // set, it follows "失败：".
        QCOMPARE(RemoteCardText::stateDescription(failed), QStringLiteral("失败"));
        failed.msg = QStringLiteral("源站拒绝");
        QCOMPARE(RemoteCardText::stateDescription(failed), QStringLiteral("失败：源站拒绝"));
        RemoteTask done = task(QStringLiteral("done"));
        done.vid = QStringLiteral("v9");
        QCOMPARE(RemoteCardText::stateDescription(done), QStringLiteral("已入库  ·  ID v9"));
    }

    void jobMeta()
    {
        // Writes a real 2500-byte file so the source size comes from disk. The file behind `gone`
        // is never created.
        QTemporaryDir dir;
        const QString present = dir.filePath(QStringLiteral("a.mp4"));
        QFile file(present);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2500, 'x'));
        file.close();
        const QString gone = QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.mp4"))).toString();

        JobOptions all;
        all.categoryName = QStringLiteral("电影");
        all.profile = QStringLiteral("original");
        all.watermark = true;
        all.posterPath = QStringLiteral("/p.jpg");
        all.seriesTitle = QStringLiteral("长安");
        all.episode = 3;
        std::unique_ptr<Job> rich(makeJob(QUrl::fromLocalFile(present).toString(), all));
        rich->setState(JobState::done(QStringLiteral("v1")));
        rich->setFinishedAt(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        rich->setDuration(600);
        rich->setOutBytes(3'000'000);
        // Parts are joined by "  ·  " in this order: finish time, source size, duration (600 s
        // reads "10 分钟"), output size, category, then the option flags and the series.
        QCOMPARE(JobCardText::meta(*rich, kNow),
                 QStringLiteral("今天 10:00  ·  原片 %1  ·  10 分钟  ·  入库 %2  ·  电影"
                                "  ·  原画质  ·  水印  ·  带海报  ·  剧集：长安 第 3 集")
                     .arg(fmtBytes(2500), fmtBytes(3'000'000)));

        // The file has gone: the size recorded at the end serves, and without one there is no size part.
        std::unique_ptr<Job> recorded(makeJob(gone));
        // With the file missing, the recorded source size is used instead.
        recorded->setSrcBytes(7000);
        QCOMPARE(JobCardText::meta(*recorded, kNow), QStringLiteral("原片 %1  ·  未分类").arg(fmtBytes(7000)));
        std::unique_ptr<Job> unknown(makeJob(gone));
        // With neither file nor recorded size there is no size part, but the category part still
        // appears as "未分类".
        QCOMPARE(JobCardText::meta(*unknown, kNow), QStringLiteral("未分类"));

        // A finish time shows only once the job has finished.
        unknown->setFinishedAt(QDateTime(QDate(2026, 12, 15), QTime(8, 0)));
        // A finish time alone is not enough: the job is not yet in a finished state, so no time
        // part appears.
        QCOMPARE(JobCardText::meta(*unknown, kNow), QStringLiteral("未分类"));
        unknown->setState(JobState::cancelled());
        QCOMPARE(JobCardText::meta(*unknown, kNow), QStringLiteral("昨天 08:00  ·  未分类"));

        JobOptions series;
        series.seriesTitle = QStringLiteral("长安");
        // For a web link the host takes the place of the source size. With no episode set, the
        // series part has no "第 n 集".
        std::unique_ptr<Job> link(makeJob(QStringLiteral("https://video.example.com/p/1"), series));
        QCOMPARE(JobCardText::meta(*link, kNow), QStringLiteral("video.example.com  ·  未分类  ·  剧集：长安"));
        std::unique_ptr<Job> hostless(makeJob(QStringLiteral("http:/no-host")));
        // A link whose host is empty falls back to the word "链接".
        QCOMPARE(JobCardText::meta(*hostless, kNow), QStringLiteral("链接  ·  未分类"));
    }

    void remoteStage_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("download reads as reading") << "download"
                                                   << "读取";
        QTest::newRow("prepare") << "prepare"
                                 << "准备";
        QTest::newRow("parse") << "parse"
                               << "解析链接";
        QTest::newRow("init") << "init"
                              << "登记";
        QTest::newRow("poster") << "poster"
                                << "上传海报";
        // A key with no label is shown unchanged.
        QTest::newRow("unknown shown as it is") << "mystery"
                                                << "mystery";
    }
    void remoteStage()
    {
        QFETCH(QString, key);
        QFETCH(QString, label);
        QCOMPARE(StageLabels::remoteTask(key), label);
    }

    void remoteStatus_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("vid");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("status");
        // The "download" stage is set on every row, so running rows read "读取". A done task with an
        // empty `vid` still prints "ID " with nothing after it.
        QTest::newRow("queued") << "queued" << 0.0 << ""
                                << ""
                                << "排队中（等前面的任务做完）";
        QTest::newRow("running, no progress") << "running" << 0.0 << ""
                                              << ""
                                              << "读取";
        QTest::newRow("running 0.375") << "running" << 0.375 << ""
                                       << ""
                                       << "读取  37%";
        QTest::newRow("done with id") << "done" << 1.0 << "v9"
                                      << ""
                                      << "已入库  ·  ID v9";
        QTest::newRow("done without id") << "done" << 1.0 << ""
                                         << ""
                                         << "已入库  ·  ID ";
        QTest::newRow("failed, no message") << "failed" << 0.0 << ""
                                            << ""
                                            << "失败";
        // A failure message replaces the status outright, with no prefix, unlike
        // `stateDescription`.
        QTest::newRow("failed") << "failed" << 0.0 << ""
                                << "磁盘满了"
                                << "磁盘满了";
        // "paused" and any state not handled here both read "已中断".
        QTest::newRow("paused, no message") << "paused" << 0.0 << ""
                                            << ""
                                            << "已中断";
        QTest::newRow("other state") << "odd" << 0.0 << ""
                                     << ""
                                     << "已中断";
    }
    void remoteStatus()
    {
        QFETCH(QString, state);
        QFETCH(double, progress);
        QFETCH(QString, vid);
        QFETCH(QString, msg);
        QFETCH(QString, status);
        RemoteTask t = task(state);
        t.stage = QStringLiteral("download");
        t.progress = progress;
        // Empty columns leave the fields as `task()` made them rather than setting them to empty
        // strings.
        if (!vid.isEmpty())
            t.vid = vid;
        if (!msg.isEmpty())
            t.msg = msg;
        QCOMPARE(RemoteCardText::status(t).text, status);
    }

    void remoteMeta()
    {
        RemoteTask bare = task(QStringLiteral("done"));
        bare.finishedAt = QDateTime(QDate(2026, 12, 16), QTime(14, 0));
        // Remote meta always starts with "后台下发". A finished task then shows its finish time.
        QCOMPARE(RemoteCardText::meta(bare, kNow), QStringLiteral("后台下发  ·  今天 14:00"));
        bare.startedAt = QDateTime(QDate(2026, 12, 16), QTime(13, 58, 30));
        // From 13:58:30 to 14:00:00 is 90 seconds, which reads "1 分 30 秒".
        QCOMPARE(RemoteCardText::meta(bare, kNow), QStringLiteral("后台下发  ·  今天 14:00  ·  用时 1 分 30 秒"));
        // A task done within its first second does not read "用时 0 秒".
        bare.startedAt = bare.finishedAt;
        QCOMPARE(RemoteCardText::meta(bare, kNow), QStringLiteral("后台下发  ·  今天 14:00  ·  用时不到 1 秒"));
        // Elapsed time only for a finished one that is done.
        bare.state = QStringLiteral("failed");
        // The finish time stays, but the elapsed part goes once the state is not "done".
        QCOMPARE(RemoteCardText::meta(bare, kNow), QStringLiteral("后台下发  ·  今天 14:00"));

        RemoteTask rich = task(QStringLiteral("running"));
        rich.srcBytes = 5000;
        rich.duration = 30;
        rich.outBytes = 4000;
        rich.series = QStringLiteral("长安");
        // A running task with no finish time shows no time part. Sizes use `fmtBytes`, and 30
        // seconds reads "30 秒".
        QCOMPARE(RemoteCardText::meta(rich, kNow),
                 QStringLiteral("后台下发  ·  原片 %1  ·  30 秒  ·  入库 %2  ·  剧集：长安")
                     .arg(fmtBytes(5000), fmtBytes(4000)));
        rich.episode = 2;
        // Setting an episode appends it after the series title.
        QVERIFY(RemoteCardText::meta(rich, kNow).endsWith(QStringLiteral("剧集：长安 第 2 集")));
    }
};

// Generates `main` for this test class. The moc include that follows is needed because the
// `Q_OBJECT` class is declared in this .cpp file.
QTEST_MAIN(CardTextTest)
#include "card_text_test.moc"
