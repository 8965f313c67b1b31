#pragma once

#include <QList>
#include <QString>

class Job;
class RemoteTask;

// One entry of the main list: a remote task (by id), a job, or the history header.
struct ListRow {
    enum class Kind { RemoteTask, Job, HistoryHeader };
    Kind kind = Kind::Job;
    QString taskId;
    Job *job = nullptr;
    // Stable key of the row for animations and widget reuse; kept as text, so it outlives the job.
    QString key;
    bool operator==(const ListRow &) const = default;

    static ListRow task(const QString &id);
    static ListRow forJob(Job *job);
    static QString jobKey(const Job *job);
    static QString taskKey(const QString &id);
    static ListRow history();
};

// The list in display order: active remote tasks (oldest update first), active jobs, the history header
// when anything is finished, finished remote tasks (newest finish first), finished jobs.
namespace ListRows {

// ordered is Queue::ordered(), tasks is Remote::tasks().
QList<ListRow> build(const QList<Job *> &ordered, const QList<RemoteTask> &tasks);
// What the history header counts: finished jobs plus finished remote tasks.
int historyCount(const QList<ListRow> &rows);
// Whether an active entry stands before the history header.
bool hasActive(const QList<ListRow> &rows);

}  // namespace ListRows
