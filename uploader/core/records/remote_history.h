#pragma once

#include "uploader/core/records/remote_task.h"

#include <QList>
#include <QString>

// remote-history.json: the finished remote tasks, newest first, at most 2000.
class RemoteHistory
{
public:
    static constexpr int kLimit = 2000;

    // Creates its folder on every call (failure ignored).
    static QString fileURL();
    // The whole file, or an empty list when it is missing or any record is bad.
    static QList<RemoteTask> load();
    // Writes the first kLimit records atomically; failures are ignored.
    static void save(const QList<RemoteTask> &tasks);
    // The finished tasks by finish time, newest first; ties and tasks without a time keep
    // their order, the latter last.
    static QList<RemoteTask> finishedNewestFirst(const QList<RemoteTask> &tasks);
};
