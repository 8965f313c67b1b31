/*
 * Builds the flat row list the main list shows from the queue's jobs and the remote tasks, and
 * reads two facts back from such a list. build splits the tasks into active and finished by
 * isFinished and sorts each group. It then appends active tasks, active jobs, an optional history
 * header, finished tasks and finished jobs; jobs keep the order of the list passed in.
 * historyCount and hasActive only look at where the header row stands, so they depend on that
 * layout. The "j:" and "t:" key prefixes keep a job and a task with the same id from sharing a
 * key.
 */
#include "uploader/main_window/list_rows.h"

#include "uploader/core/job.h"
#include "uploader/core/records/remote_task.h"

#include <algorithm>

ListRow ListRow::task(const QString &id) { return {Kind::RemoteTask, id, nullptr, taskKey(id)}; }
ListRow ListRow::forJob(Job *job) { return {Kind::Job, {}, job, jobKey(job)}; }
QString ListRow::jobKey(const Job *job) { return QStringLiteral("j:") + job->id().toString(); }
QString ListRow::taskKey(const QString &id) { return QStringLiteral("t:") + id; }
ListRow ListRow::history() { return {Kind::HistoryHeader, {}, nullptr, QStringLiteral("history")}; }

QList<ListRow> ListRows::build(const QList<Job *> &ordered, const QList<RemoteTask> &tasks)
{
    QList<const RemoteTask *> activeTasks;
    QList<const RemoteTask *> finishedTasks;
    for (const RemoteTask &task : tasks)
        (task.isFinished() ? finishedTasks : activeTasks).append(&task);
    // stable_sort keeps the incoming order among tasks with equal updatedAt.
    std::stable_sort(activeTasks.begin(), activeTasks.end(),
                     [](const RemoteTask *a, const RemoteTask *b) { return a->updatedAt < b->updatedAt; });
    // A task without a finish time counts as finished in the distant past, so it goes last.
    std::stable_sort(finishedTasks.begin(), finishedTasks.end(), [](const RemoteTask *a, const RemoteTask *b) {
        // Returns true only when a has a finish time and b has none; two tasks without one compare
        // equal and keep their incoming order.
        if (!a->finishedAt || !b->finishedAt)
            return a->finishedAt.has_value() && !b->finishedAt.has_value();
        // Greater-than puts the newest finish first.
        return *a->finishedAt > *b->finishedAt;
    });

    QList<ListRow> rows;
    const auto addTask = [&rows](const RemoteTask *task) { rows.append(ListRow::task(task->id)); };
    const auto addJob = [&rows](Job *job) { rows.append(ListRow::forJob(job)); };
    std::for_each(activeTasks.begin(), activeTasks.end(), addTask);
    // A job whose state is neither active nor finished gets no row at all.
    for (Job *job : ordered) {
        if (job->state().isActive())
            addJob(job);
    }
    const auto finishedJobs =
        std::count_if(ordered.begin(), ordered.end(), [](Job *j) { return j->state().isFinished(); });
    // With nothing finished there is no header, e.g. two active jobs give two rows, historyCount 0
    // and hasActive true.
    if (finishedJobs > 0 || !finishedTasks.isEmpty())
        rows.append(ListRow::history());
    std::for_each(finishedTasks.begin(), finishedTasks.end(), addTask);
    for (Job *job : ordered) {
        if (job->state().isFinished())
            addJob(job);
    }
    return rows;
}

int ListRows::historyCount(const QList<ListRow> &rows)
{
    const auto header = std::find_if(rows.begin(), rows.end(),
                                     [](const ListRow &row) { return row.kind == ListRow::Kind::HistoryHeader; });
    // Counts the rows after the header, e.g. [task, job, header, task, job] gives 5 − 2 − 1 = 2.
    return header == rows.end() ? 0 : int(rows.end() - header - 1);
}

bool ListRows::hasActive(const QList<ListRow> &rows)
{
    // Since build puts every active row before the header, a list holding any active row starts
    // with one.
    return !rows.isEmpty() && rows.first().kind != ListRow::Kind::HistoryHeader;
}
