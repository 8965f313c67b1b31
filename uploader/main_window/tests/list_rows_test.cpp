/*
 * Checks ListRows::build, which merges the queue's already ordered jobs with remote tasks into one
 * list of rows: active tasks, then active jobs, then a history header followed by finished tasks
 * and finished jobs. historyCount and hasActive are checked against the rows that build returns.
 * The cases are a mixed list, a list with only history, and a list where nothing has finished,
 * which gets no header.
 */
#include "uploader/core/job.h"
#include "uploader/core/records/remote_task.h"
#include "uploader/main_window/list_rows.h"

#include <QTest>
#include <memory>
#include <vector>

namespace {

// A fixed base time, so every update and finish time is an exact offset and the expected order
// depends only on those offsets.
const QDateTime kBase(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

// Builds a task whose updatedAt is kBase plus updated seconds; finishedAt is set only when
// finished is given, e.g. task("old", "done", 2, 100) finishes 100 s after kBase.
RemoteTask task(const QString &id, const QString &state, int updated, std::optional<int> finished = std::nullopt)
{
    RemoteTask t;
    t.id = id;
    t.file = id + QStringLiteral(".mp4");
    t.state = state;
    t.updatedAt = kBase.addSecs(updated);
    if (finished)
        t.finishedAt = kBase.addSecs(*finished);
    return t;
}

// Row keys with the history header as "|", jobs by their title, tasks by their id.
QStringList describe(const QList<ListRow> &rows)
{
    QStringList out;
    for (const ListRow &row : rows) {
        switch (row.kind) {
        case ListRow::Kind::HistoryHeader: out << QStringLiteral("|"); break;
        case ListRow::Kind::RemoteTask: out << row.taskId; break;
        case ListRow::Kind::Job: out << row.job->title(); break;
        }
    }
    return out;
}

}  // namespace

class ListRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void order()
    {
        std::vector<std::unique_ptr<Job>> owned;
        // The jobs live in owned for the whole test, because ordered and the built rows hold raw
        // pointers to them.
        const auto job = [&](const QString &title, const JobState &state) {
            owned.push_back(std::make_unique<Job>(QStringLiteral("file:///v/") + title, JobOptions{}, QString(),
                                                  QUuid::createUuid()));
            owned.back()->setTitle(title);
            owned.back()->setState(state);
            return owned.back().get();
        };
        // Queue::ordered already puts active jobs first and finished ones newest first.
        const QList<Job *> ordered{job(QStringLiteral("run"), JobState::running()),
                                   job(QStringLiteral("wait"), JobState::waiting()),
                                   job(QStringLiteral("done"), JobState::done(QStringLiteral("v"))),
                                   job(QStringLiteral("cancel"), JobState::cancelled())};
        // The states "weird" and "paused" show where other states land: the expected rows put
        // weird among the active tasks and paused in the history.
        const QList<RemoteTask> tasks{
            task(QStringLiteral("late"), QStringLiteral("running"), 50),
            task(QStringLiteral("tieA"), QStringLiteral("queued"), 10),
            task(QStringLiteral("nofinish"), QStringLiteral("failed"), 1),
            task(QStringLiteral("old"), QStringLiteral("done"), 2, 100),
            task(QStringLiteral("tieB"), QStringLiteral("weird"), 10),
            task(QStringLiteral("paused"), QStringLiteral("paused"), 3, 300),
            task(QStringLiteral("new"), QStringLiteral("failed"), 4, 200),
        };
        // Trace of the expected rows: active tasks ascending by update time give tieA(10),
        // tieB(10), late(50). History tasks descending by finish time give paused(300), new(200),
        // old(100), then nofinish. In each section the jobs keep ordered's order and come after
        // the tasks.
        const QList<ListRow> rows = ListRows::build(ordered, tasks);
        // Equal update times keep their order; a finished task without a finish time comes last.
        QCOMPARE(describe(rows), (QStringList{"tieA", "tieB", "late", "run", "wait", "|", "paused", "new", "old",
                                              "nofinish", "done", "cancel"}));
        // Six history rows: the four finished tasks plus the done and cancelled jobs; the header
        // is not counted.
        QCOMPARE(ListRows::historyCount(rows), 6);
        QVERIFY(ListRows::hasActive(rows));
    }

    void historyOnly()
    {
        Job done(QStringLiteral("file:///v/a.mp4"), {}, {}, QUuid::createUuid());
        done.setState(JobState::done(QStringLiteral("v")));
        const QList<ListRow> rows = ListRows::build({&done}, {});
        // The header plus the one done job.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first().kind, ListRow::Kind::HistoryHeader);
        QVERIFY(!ListRows::hasActive(rows));
        QCOMPARE(ListRows::historyCount(rows), 1);
    }

    void nothingFinished()
    {
        Job waiting(QStringLiteral("file:///v/a.mp4"), {}, {}, QUuid::createUuid());
        const QList<ListRow> rows =
            ListRows::build({&waiting}, {task(QStringLiteral("t"), QStringLiteral("queued"), 0)});
        // The new job and the queued task only; with nothing finished, no header row is made.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(ListRows::historyCount(rows), 0);
        QVERIFY(std::none_of(rows.begin(), rows.end(),
                             [](const ListRow &r) { return r.kind == ListRow::Kind::HistoryHeader; }));
    }
};

QTEST_MAIN(ListRowsTest)
#include "list_rows_test.moc"
